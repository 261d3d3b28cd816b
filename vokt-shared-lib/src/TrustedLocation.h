#pragma once

#include "FileDescriptor.h"

#include <string>

namespace vokt {

// A file opened for loading, or why it must not be loaded.
struct TrustedFile {
    FileDescriptor descriptor;  // open only when the file may be loaded
    std::string reason;         // why the file must be skipped; empty when it may be loaded or is missing
};

// Code is loaded from a directory only when nobody but the user and root can have put it
// there or swapped a directory on the way to it: every directory from "/" down belongs to the
// user or root and cannot be written by group or others (an enclosing one may be when it is
// sticky, like /tmp), and the file is a regular file of the user or root that only they can
// write. Each directory is opened relative to the one before and nothing is followed through a
// link, so the descriptor holds the very file that was checked.
// directory: an absolute path without links, as getcwd gives it. A missing file gives neither a
// descriptor nor a reason.
TrustedFile openTrusted(const std::string& directory, const std::string& name);

}  // namespace vokt
