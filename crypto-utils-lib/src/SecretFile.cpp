#include "SecretFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t READ_CHUNK = 4096;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

}  // namespace

bool bReadSecretFile(const std::string& path, SecretBuffer& content)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    SecretBuffer bytes;
    std::size_t length = 0;
    for (;;) {
        // Growing moves into new storage and wipes the old one.
        bytes.resize(length + READ_CHUNK + 1);
        const ssize_t count = read(file.get(), bytes.data() + length, READ_CHUNK);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    bytes.resize(length + 1);
    bytes.data()[length] = 0;
    bytes.resize(length);
    content = std::move(bytes);
    return true;
}
