/*
 * Readies HOME before the toolkit reads it. A relative HOME is made absolute against the working
 * directory. An unset, empty or unconvertible HOME is replaced by the effective user's home from
 * the user database. A root start whose HOME belongs to another user is refused. Each function
 * reads HOME afresh with getenv and rewrites it with setenv, so a later call sees an earlier
 * call's change, and each reports false with a reason only when it cannot go on.
 */
#include "HomeDirectory.h"

#include "UserDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// As the toolkit converts it: in the locale of the process.
bool IsConvertible(const char* text)
{
    // With a null destination mbstowcs only counts, returning (size_t)-1 when a byte sequence is
    // invalid in the current locale.
    return std::mbstowcs(nullptr, text, 0) != static_cast<std::size_t>(-1);
}

}  // namespace

bool HomeDirectory::MakeAbsolute(std::string& error)
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME has nothing to make absolute and is left as it is.
    if (home == nullptr || home[0] == '\0' || home[0] == '/') {
        return true;
    }
    // getcwd with a null buffer and size 0 allocates a buffer of the needed size, which std::free
    // releases.
    const std::unique_ptr<char, decltype(&std::free)> workingDirectory(::getcwd(nullptr, 0), &std::free);
    if (!workingDirectory) {
        error = std::string("HOME (") + home + ") is a relative path, and the working directory cannot be told (" +
                std::strerror(errno) + ")";
        return false;
    }
    // For example, a working directory of /srv and HOME "u/x" give "/srv/u/x"; "../x" becomes
    // "/srv/../x", unnormalised.
    const std::string absolute = std::string(workingDirectory.get()) + "/" + home;
    if (::setenv("HOME", absolute.c_str(), 1) != 0) {
        error = "HOME cannot be set to " + absolute + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool HomeDirectory::FallBackToTheUsersOwn(std::string& error)
{
    const char* home = std::getenv("HOME");
    // A set, convertible HOME is kept as it is, even when it does not exist.
    if (home != nullptr && home[0] != '\0' && IsConvertible(home)) {
        return true;
    }
    // The effective user is asked for, not the one named by USER or LOGNAME.
    const std::optional<std::string> own = UserDatabase::HomeOf(::geteuid());
    if (!own) {
        error = "HOME is unset or cannot be used, and the user database names no home of " +
                UserDatabase::NameOf(::geteuid());
        return false;
    }
    if (::setenv("HOME", own->c_str(), 1) != 0) {
        error = "HOME cannot be set to " + *own + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool HomeDirectory::MayBeUsed(std::string& error)
{
    const char* home = std::getenv("HOME");
    struct stat status {};
    // Only root is checked. A HOME that is unset, cannot be stat'ed or is root's own passes, and
    // stat follows links, so a link's target owner counts.
    if (::geteuid() != 0 || home == nullptr || ::stat(home, &status) != 0 || status.st_uid == 0) {
        return true;
    }
    const std::string owner = UserDatabase::NameOf(status.st_uid);
    error = std::string("HOME (") + home + ") belongs to " + owner +
            ", and a start as root would leave files there that " + owner + " cannot change. Start it as " + owner +
            ", or as root with root's own HOME (sudo -H, sudo -i)";
    return false;
}
