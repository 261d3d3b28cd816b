#pragma once

#include <sys/types.h>

#include <string>

// The name a message gives the owner of a file: the login name, or the uid where the user
// database has none.
std::string UserName(uid_t user);
