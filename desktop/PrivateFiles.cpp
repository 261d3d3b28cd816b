#include "PrivateFiles.h"

#include <wx/filefn.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Takes every access of group and others away from an open file or directory of the user's.
void RemoveGroupAndOtherAccess(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::fchmod(fd, status.st_mode & S_IRWXU);
    }
}

}  // namespace

bool PrivateFiles::PrepareDirectory(const wxString& directory)
{
    if (!wxDirExists(directory)) {
        return wxMkdir(directory, S_IRWXU);
    }
    const int fd = ::open(directory.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        RemoveGroupAndOtherAccess(fd);
        ::close(fd);
    }
    return true;
}

std::unique_ptr<wxFileOutputStream> PrivateFiles::OpenForWriting(const wxString& path, wxString& reason)
{
    // The mode is the one a new file gets; a file that was there already keeps its own.
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    RemoveGroupAndOtherAccess(fd);
    return std::make_unique<wxFileOutputStream>(fd);
}

void PrivateFiles::Tighten(const wxString& path)
{
    const int fd = ::open(path.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        RemoveGroupAndOtherAccess(fd);
        ::close(fd);
    }
}
