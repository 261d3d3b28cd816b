#include "ScrubbedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vantorel::testing {

ScrubbedFile::ScrubbedFile(std::string path, const std::vector<unsigned char>& content)
    : path_(std::move(path)), size_(content.size())
{
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path_);
    const ssize_t written = write(fd, content.data(), content.size());
    close(fd);
    if (written != static_cast<ssize_t>(content.size())) {
        unlink(path_.c_str());
        throw std::runtime_error("short write to " + path_);
    }
}

ScrubbedFile::~ScrubbedFile()
{
    const std::vector<unsigned char> zeros(size_, 0);
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()))
            fsync(fd);
        close(fd);
    }
    unlink(path_.c_str());
}

const std::string& ScrubbedFile::path() const
{
    return path_;
}

}  // namespace vantorel::testing
