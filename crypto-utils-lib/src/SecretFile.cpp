#include "SecretFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Far larger than any private key: a larger file is refused before it is read.
constexpr std::size_t MAX_SECRET_FILE_SIZE = 1024 * 1024;

}  // namespace

bool bReadSecretFile(const std::string& path, SecretBuffer& content)
{
    const vokt::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || fstat(file.get(), &status) != 0) {
        return false;
    }
    // A regular file tells its size once; a pipe or a device is read up to the limit.
    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<unsigned long long>(status.st_size) > MAX_SECRET_FILE_SIZE) {
        return false;
    }
    const std::size_t expected = regular ? static_cast<std::size_t>(status.st_size) : MAX_SECRET_FILE_SIZE;
    // Zero bytes, one more than expected: the byte after the content ends it as a C string, and
    // a content that reaches it is longer than expected (a file that grew, a stream past the limit).
    SecretBuffer bytes(expected + 1);
    std::size_t length = 0;
    while (length <= expected) {
        const ssize_t count = read(file.get(), bytes.data() + length, expected + 1 - length);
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
    if (length > expected) {
        return false;
    }
    bytes.resize(length);
    content = std::move(bytes);
    return true;
}
