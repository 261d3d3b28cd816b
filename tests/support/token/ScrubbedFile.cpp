/*
 * Keeps secret bytes in a file only for the object's lifetime. The constructor writes them and
 * records their size, and the destructor overwrites that many bytes with zeros, syncs, then
 * removes the file.
 */
#include "ScrubbedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vantorel::testing {

ScrubbedFile::ScrubbedFile(std::string path, const std::vector<unsigned char>& content)
    : m_path(std::move(path)), m_size(content.size())
{
    // Mode 0600 applies only when the file is created; O_TRUNC drops whatever a file already at
    // this path held.
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + m_path);
    const ssize_t written = write(fd, content.data(), content.size());
    close(fd);
    if (written != static_cast<ssize_t>(content.size())) {
        // A partial write is removed here, because no destructor runs for an object whose
        // constructor throws.
        unlink(m_path.c_str());
        throw std::runtime_error("short write to " + m_path);
    }
}

ScrubbedFile::~ScrubbedFile()
{
    const std::vector<unsigned char> zeros(m_size, 0);
    const int fd = open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The zeros are flushed to disk only after a complete overwrite, but the file is unlinked
        // in every case.
        if (write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()))
            fsync(fd);
        close(fd);
    }
    unlink(m_path.c_str());
}

const std::string& ScrubbedFile::path() const
{
    return m_path;
}

}  // namespace vantorel::testing
