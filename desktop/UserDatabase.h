#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// What the user database (the passwd file) says of a user.
namespace UserDatabase {

// The name a message gives the owner of a file: the login name, or the uid where the user
// database has none.
std::string NameOf(uid_t user);

// The user's home directory; none where the database has no entry or no absolute home for the user.
std::optional<std::string> HomeOf(uid_t user);

}  // namespace UserDatabase
