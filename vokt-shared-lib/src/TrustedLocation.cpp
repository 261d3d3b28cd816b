#include "TrustedLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vokt {

namespace {

std::string cannotExamine(const std::string& what)
{
    return what + " cannot be examined: " + std::strerror(errno);
}

// Why the entry at path must not be trusted ("what" names it in the reason), or an empty text.
std::string whyUntrustedEntry(const std::string& path, const std::string& what)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return cannotExamine(what);
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return what + " belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return what + " can be written by other users";
    return std::string();
}

}  // namespace

std::string whyUntrusted(const std::string& directory, const std::string& file)
{
    std::string reason = whyUntrustedEntry(directory, "the directory");
    if (!reason.empty())
        return reason;
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) == nullptr) {
        // A missing file is not skipped: the load reports it as the loader always has.
        return errno == ENOENT ? std::string() : cannotExamine("the file");
    }
    // Through a link, the file that would be loaded is the link's target, in its own directory.
    const std::string target = resolved;
    const std::string targetDirectory = target.substr(0, target.rfind('/') + 1);
    if (target != file && !(reason = whyUntrustedEntry(targetDirectory, "the link's target directory")).empty())
        return reason;
    return whyUntrustedEntry(target, "the file");
}

}  // namespace vokt
