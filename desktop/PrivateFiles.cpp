#include "PrivateFiles.h"

#include "DataDirectory.h"
#include "FileIdentity.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsUsersRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

// Takes every access of group and others away from an open file of the user's.
void RemoveGroupAndOtherAccess(int fd, const struct stat& status)
{
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::fchmod(fd, status.st_mode & S_IRWXU);
    }
}

// Opens a regular file of the user's own, looked at before it is opened so that nothing else (a
// device would act on being opened) ever is; found holds what was opened. Invalid otherwise,
// with errno: EISDIR for a directory, ELOOP for a link, EPERM for anything else.
UniqueFd OpenUsersOwnFile(int directory, const std::string& name, int flags, struct stat& found)
{
    if (::fstatat(directory, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        return UniqueFd();
    }
    if (!IsUsersRegularFile(found)) {
        errno = S_ISDIR(found.st_mode) ? EISDIR : S_ISLNK(found.st_mode) ? ELOOP : EPERM;
        return UniqueFd();
    }
    UniqueFd file(::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file && (::fstat(file.get(), &opened) != 0 || !IsSameFile(opened, found))) {
        errno = EPERM;
        return UniqueFd();
    }
    return file;
}

}  // namespace

bool PrivateFiles::IsTaken(const DataDirectory& directory, const std::string& name)
{
    struct stat status {};
    return ::fstatat(directory.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool PrivateFiles::IsUsersOwnFile(const DataDirectory& directory, const std::string& name)
{
    struct stat status {};
    return ::fstatat(directory.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           IsUsersRegularFile(status);
}

std::unique_ptr<wxFileOutputStream> PrivateFiles::OpenForWriting(const DataDirectory& directory,
                                                                 const std::string& name, wxString& reason)
{
    UniqueFd file(::openat(directory.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR));
    if (!file && errno == EEXIST) {
        // A file of an earlier run keeps its own mode, less what group and others had.
        struct stat found {};
        file = OpenUsersOwnFile(directory.Descriptor(), name, O_WRONLY, found);
        if (!file && (errno == EPERM || errno == ELOOP)) {
            reason =
                errno == ELOOP ? "it is a link, which is never followed" : "it is no regular file of the user's own";
            return nullptr;
        }
        if (file && ::ftruncate(file.get(), 0) != 0) {
            file.reset();
        }
        if (file) {
            RemoveGroupAndOtherAccess(file.get(), found);
        }
    }
    if (!file) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<wxFileOutputStream>(file.release());
}

void PrivateFiles::Tighten(const DataDirectory& directory, const std::string& name)
{
    struct stat found {};
    const UniqueFd file = OpenUsersOwnFile(directory.Descriptor(), name, O_RDONLY, found);
    if (file) {
        RemoveGroupAndOtherAccess(file.get(), found);
    }
}
