/*
 * Reads passwd entries with the reentrant getpwuid_r into a buffer the caller owns. The entry's
 * strings live only as long as that buffer, so each public function copies what it needs before it
 * returns.
 */
#include "UserDatabase.h"

#include <pwd.h>

#include <vector>

namespace {

// The user's entry, its texts kept in buffer; null where the database has none.
const passwd* EntryOf(uid_t user, passwd& entry, std::vector<char>& buffer)
{
    buffer.resize(16384);
    passwd* found = nullptr;
    return ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 ? found : nullptr;
}

}  // namespace

std::string UserDatabase::NameOf(uid_t user)
{
    passwd entry{};
    std::vector<char> buffer;
    const passwd* found = EntryOf(user, entry, buffer);
    return found != nullptr ? std::string(found->pw_name) : "the user with uid " + std::to_string(user);
}

std::optional<std::string> UserDatabase::HomeOf(uid_t user)
{
    passwd entry{};
    std::vector<char> buffer;
    const passwd* found = EntryOf(user, entry, buffer);
    // A home that is not absolute counts as none; for example, an empty pw_dir fails the '/'
    // check.
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}
