#pragma once

#include <string>

namespace vokt {

// Code is loaded from a directory only when nobody but the user and root can have put it
// there: the directory and the file (when present) belong to the user or root, and neither is
// writable by group or others. Returns why the file must be skipped, or an empty text.
std::string whyUntrusted(const std::string& directory, const std::string& file);

}  // namespace vokt
