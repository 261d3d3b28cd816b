#pragma once

#include <wx/string.h>
#include <wx/wfstream.h>

#include <memory>
#include <string>

class DataDirectory;

// The files of the data directory tell of the user's signing runs and server: they are the user's
// alone, whatever the umask. Only regular files of the user's own are opened or changed there: a
// link, a device or another user's file in the way is never followed, opened or given a mode.
class PrivateFiles {
public:
    // True when anything has the name: a file, a directory, a link, even one that leads nowhere.
    static bool IsTaken(const DataDirectory& directory, const std::string& name);
    // True when the name is a regular file of the user's own.
    static bool IsUsersOwnFile(const DataDirectory& directory, const std::string& name);

    // Opens the file for writing: created for the user alone, or emptied where it is a regular
    // file of the user's own, which loses group's and others' access. None for a file that cannot
    // be opened, with the reason; nothing is logged, so that no record goes to a target that
    // would show it in a dialog.
    static std::unique_ptr<wxFileOutputStream> OpenForWriting(const DataDirectory& directory, const std::string& name,
                                                              wxString& reason);

    // Takes group's and others' access away from a regular file of the user's own.
    static void Tighten(const DataDirectory& directory, const std::string& name);
};
