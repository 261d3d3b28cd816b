/*
 * Gives a user's login name through getpwuid_r. When the lookup fails or finds no entry, it falls
 * back to a text naming the uid.
 */
#include "UserName.h"

#include <pwd.h>

#include <vector>

std::string UserName(uid_t user)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return "the user with uid " + std::to_string(user);
}
