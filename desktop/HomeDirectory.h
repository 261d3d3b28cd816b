#pragma once

#include <string>

// The toolkit finds the data directory and the settings file from HOME each time it needs them:
// a relative HOME would name other directories from other working directories, and the settings
// file would be looked for under the data directory a second time.
namespace HomeDirectory {

// Makes a relative HOME absolute against the working directory of the start, before any thread
// reads the environment. False, with the reason, when the working directory cannot be told.
bool MakeAbsolute(std::string& error);

}  // namespace HomeDirectory
