#pragma once

// An anonymous file with the bytes a fuzz target was given, for operations that read a path.
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace fuzz {

// Closed, and so gone, with its owner.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : m_descriptor(memfd_create("fuzz-input", 0))
    {
        check(m_descriptor >= 0 &&
              write(m_descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    ~MemoryFile() { close(m_descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(m_descriptor); }

private:
    int m_descriptor;
};

}  // namespace fuzz
