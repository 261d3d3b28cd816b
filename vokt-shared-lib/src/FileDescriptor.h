/*
 * Move-only holder of one file descriptor: copying is deleted, so only one object owns a given
 * descriptor.
 */
#pragma once

namespace vokt {

// Owns an open file descriptor and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    // -1 marks no descriptor, and any negative value tests false.
    int m_fd = -1;
};

}  // namespace vokt
