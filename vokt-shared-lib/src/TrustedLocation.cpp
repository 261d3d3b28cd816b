#include "TrustedLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace vokt {

namespace {

enum class Entry { EnclosingDirectory, Directory, File };

// Directories are only walked through: O_PATH needs no read permission on them.
constexpr int DIRECTORY_FLAGS = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A FIFO would block the open before it could be refused as no regular file.
constexpr int FILE_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::string cannotExamine(const std::string& what)
{
    return what + " cannot be examined: " + std::strerror(errno);
}

// Why the open entry must not be trusted ("what" names it in the reason), or an empty text.
std::string whyUntrustedEntry(int fd, Entry entry, const std::string& what)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return cannotExamine(what);
    if (entry == Entry::File && !S_ISREG(status.st_mode))
        return what + " is not a regular file";
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return what + " belongs to another user";
    // Nobody can rename or remove another's entry in a sticky directory.
    const bool sticky = entry == Entry::EnclosingDirectory && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky)
        return what + " can be written by other users";
    return std::string();
}

std::vector<std::string> pathComponents(const std::string& path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Opens the directory by walking down from "/", each directory checked before the next is
// opened in it; empty with the reason set when one is refused.
FileDescriptor openTrustedDirectory(const std::string& directory, std::string& reason)
{
    const std::vector<std::string> components = pathComponents(directory);
    std::string walked;  // the path of the directory at this depth, "" for "/"
    FileDescriptor current;
    for (std::size_t depth = 0; depth <= components.size(); ++depth) {
        if (depth > 0)
            walked += "/" + components[depth - 1];
        const bool isDirectory = depth == components.size();
        const std::string what =
            isDirectory ? "the directory" : "the enclosing directory " + (walked.empty() ? "/" : walked);
        FileDescriptor next(depth == 0 ? ::open("/", DIRECTORY_FLAGS)
                                       : ::openat(current.get(), components[depth - 1].c_str(), DIRECTORY_FLAGS));
        if (!next) {
            reason = cannotExamine(what);
            return FileDescriptor();
        }
        reason = whyUntrustedEntry(next.get(), isDirectory ? Entry::Directory : Entry::EnclosingDirectory, what);
        if (!reason.empty())
            return FileDescriptor();
        current = std::move(next);
    }
    return current;
}

}  // namespace

TrustedFile openTrusted(const std::string& directory, const std::string& name)
{
    TrustedFile file;
    const FileDescriptor directoryDescriptor = openTrustedDirectory(directory, file.reason);
    if (!directoryDescriptor)
        return file;
    FileDescriptor opened(::openat(directoryDescriptor.get(), name.c_str(), FILE_FLAGS));
    if (!opened) {
        // A missing file is not skipped: the load reports it as the loader always has.
        if (errno == ELOOP)
            file.reason = "the file is a symbolic link";
        else if (errno != ENOENT)
            file.reason = cannotExamine("the file");
        return file;
    }
    file.reason = whyUntrustedEntry(opened.get(), Entry::File, "the file");
    if (file.reason.empty())
        file.descriptor = std::move(opened);
    return file;
}

}  // namespace vokt
