#include "InputFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

std::string systemErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// The descriptor of a regular file of at most maxSize bytes, in blocking mode again, and the size
// that fstat reports.
bool openRegularFile(const std::string& path, std::size_t maxSize, vokt::FileDescriptor& file, std::size_t& size,
                     std::string& reason)
{
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer that may never come.
    vokt::FileDescriptor opened(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened) {
        reason = systemErrorText(errno);
        return false;
    }
    struct stat status {};
    if (fstat(opened.get(), &status) != 0) {
        reason = systemErrorText(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > maxSize) {
        reason = "larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    const int flags = fcntl(opened.get(), F_GETFL);
    if (flags < 0 || fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = systemErrorText(errno);
        return false;
    }
    file = std::move(opened);
    size = static_cast<std::size_t>(status.st_size);
    return true;
}

// Reads until the end of the file or until capacity bytes are in.
bool readUpTo(int file, unsigned char* bytes, std::size_t capacity, std::size_t& length, std::string& reason)
{
    length = 0;
    while (length < capacity) {
        const ssize_t count = read(file, bytes + length, capacity - length);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            reason = systemErrorText(errno);
            return false;
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    return true;
}

// Buffer: std::vector<unsigned char> or SecretBuffer, made of zero bytes by its size constructor.
template <typename Buffer>
bool readWhole(const std::string& path, std::size_t maxSize, Buffer& content, std::string& reason)
{
    vokt::FileDescriptor file;
    std::size_t size = 0;
    if (!openRegularFile(path, maxSize, file, size, reason)) {
        return false;
    }
    // One byte more than the size: a file that grew after fstat reaches it and is refused, and
    // while it stays zero it ends the content as a C string.
    Buffer bytes(size + 1);
    std::size_t length = 0;
    if (!readUpTo(file.get(), bytes.data(), bytes.size(), length, reason)) {
        return false;
    }
    if (length > size) {
        reason = "grew while it was read";
        return false;
    }
    bytes.resize(length);
    content = std::move(bytes);
    return true;
}

template <typename Buffer>
bool readDescribed(const char* what, const std::string& path, std::size_t maxSize, Buffer& content,
                   std::string& failure)
{
    std::string reason;
    if (readWhole(path, maxSize, content, reason)) {
        return true;
    }
    failure = std::string("Cannot read ") + what + " " + path + ": " + reason;
    return false;
}

}  // namespace

bool bReadInputFile(const char* what, const std::string& path, std::size_t maxSize, std::vector<unsigned char>& content,
                    std::string& failure)
{
    return readDescribed(what, path, maxSize, content, failure);
}

bool bReadInputFile(const char* what, const std::string& path, std::size_t maxSize, SecretBuffer& content,
                    std::string& failure)
{
    return readDescribed(what, path, maxSize, content, failure);
}
