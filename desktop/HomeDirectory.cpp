#include "HomeDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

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
