#include "RuntimeDirectory.h"

#include "DataDirectory.h"
#include "UnixSocket.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

const char* const SUBDIRECTORY = "vantorel-signer";
// Short: the socket's path must fit a Unix socket address.
const char* const DATA_SUBDIRECTORY = "run";

// The data directory as one name whatever the way to it: a relative path names another directory
// in every working directory, and two paths to one directory must give one name.
std::string CanonicalPath(const std::string& directory)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(directory.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : directory;
}

// FNV-1a: short, and the same in every start; the record beside the lock gives the path anyway.
std::string SocketName(const std::string& dataDirectory)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : CanonicalPath(dataDirectory)) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
    }
    char name[32];
    std::snprintf(name, sizeof name, "launch-%016llx.sock", static_cast<unsigned long long>(hash));
    return name;
}

// A base directory is usable when no one but the user (or root) can rename or replace what
// the client makes in it.
bool IsUsersOwnDirectory(const std::string& directory)
{
    struct stat status {};
    return !directory.empty() && directory.front() == '/' && ::stat(directory.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The directory at name under parent (or a path, with AT_FDCWD): no link, the user's, and
// private, which it is made when tighten says so. Checked through the descriptor that is
// returned, so that no rename slips between the check and what is done with it.
UniqueFd OpenPrivateAt(int parent, const std::string& name, bool tighten)
{
    UniqueFd handle(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!handle || ::fstat(handle.get(), &status) != 0) {
        return UniqueFd();
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        errno = EPERM;
        return UniqueFd();
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return handle;
    }
    if (!tighten) {
        errno = EPERM;
        return UniqueFd();
    }
    return ::fchmod(handle.get(), S_IRWXU) == 0 ? std::move(handle) : UniqueFd();
}

bool MakePrivateAt(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    return static_cast<bool>(OpenPrivateAt(parent, name, true));
}

}  // namespace

std::string RuntimeDirectory::Choose(const char* xdgRuntimeDir, const DataDirectory& dataDirectory)
{
    const std::string runtime = xdgRuntimeDir != nullptr ? xdgRuntimeDir : "";
    if (IsUsersOwnDirectory(runtime)) {
        const std::string directory = runtime + "/" + SUBDIRECTORY;
        if (!SocketPath(directory, dataDirectory.Path()).empty() && MakePrivate(directory)) {
            return directory;
        }
    }
    // Made through the data directory's descriptor: whatever its path leads to now is not used.
    return MakePrivateAt(dataDirectory.Descriptor(), DATA_SUBDIRECTORY) ? dataDirectory.PathOf(DATA_SUBDIRECTORY)
                                                                        : std::string();
}

bool RuntimeDirectory::MakePrivate(const std::string& directory)
{
    return MakePrivateAt(AT_FDCWD, directory);
}

UniqueFd RuntimeDirectory::OpenPrivate(const std::string& directory)
{
    return OpenPrivateAt(AT_FDCWD, directory, false);
}

std::string RuntimeDirectory::SocketPath(const std::string& directory, const std::string& dataDirectory)
{
    const std::string path = directory + "/" + SocketName(dataDirectory);
    return UnixSocket::FitsAddress(path) ? path : std::string();
}
