#pragma once

#include <string>

// The toolkit finds the data directory and the settings file from HOME each time it needs them:
// a relative HOME would name other directories from other working directories, and the settings
// file would be looked for under the data directory a second time.
namespace HomeDirectory {

// Makes a relative HOME absolute against the working directory of the start, before any thread
// reads the environment. False, with the reason, when the working directory cannot be told.
bool MakeAbsolute(std::string& error);

// The toolkit takes HOME only where it can convert it, which without a locale (the client sets
// none) means ASCII, and otherwise the home of the user named by USER or LOGNAME, another user's
// as well. Where HOME is unset, empty or not convertible, it becomes the effective user's own
// home from the user database, before any thread reads the environment. False, with the reason,
// when it cannot be set.
bool FallBackToTheUsersOwn(std::string& error);

// A start as root with another user's HOME (sudo -E, su -m) would leave files of root's there:
// a data directory that user's starts cannot open, a directory for its socket, log files and the
// toolkit's caches. False for such a start, with whose HOME it is and how to start instead; to be
// asked before the toolkit opens the display.
bool MayBeUsed(std::string& error);

}  // namespace HomeDirectory
