#include "HomeDirectory.h"

#include "UserName.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// As the toolkit converts it: in the locale of the process.
bool IsConvertible(const char* text)
{
    return std::mbstowcs(nullptr, text, 0) != static_cast<std::size_t>(-1);
}

}  // namespace

bool HomeDirectory::MakeAbsolute(std::string& error)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0' || home[0] == '/') {
        return true;
    }
    const std::unique_ptr<char, decltype(&std::free)> workingDirectory(::getcwd(nullptr, 0), &std::free);
    if (!workingDirectory) {
        error = std::string("HOME (") + home + ") is a relative path, and the working directory cannot be told (" +
                std::strerror(errno) + ")";
        return false;
    }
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
    if (home != nullptr && home[0] != '\0' && IsConvertible(home)) {
        return true;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        error = "HOME is unset or cannot be used, and the user database names no home of " + UserName(::geteuid());
        return false;
    }
    if (::setenv("HOME", found->pw_dir, 1) != 0) {
        error = std::string("HOME cannot be set to ") + found->pw_dir + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool HomeDirectory::MayBeUsed(std::string& error)
{
    const char* home = std::getenv("HOME");
    struct stat status {};
    if (::geteuid() != 0 || home == nullptr || ::stat(home, &status) != 0 || status.st_uid == 0) {
        return true;
    }
    const std::string owner = UserName(status.st_uid);
    error = std::string("HOME (") + home + ") belongs to " + owner +
            ", and a start as root would leave files there that " + owner + " cannot change. Start it as " + owner +
            ", or as root with root's own HOME (sudo -H, sudo -i)";
    return false;
}
