#pragma once

#include <string>

namespace vantorel::testing {

// Looks into every heap block that the process frees while the watch is armed, for the bytes
// of a secret: as UTF-8 and as the toolkit's wide characters. The test program's free() is
// replaced for this, and malloc() and realloc() so that blocks handed out while armed start
// clean; while no watch is armed they only pass the call on. One watch at a time.
class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(const std::string& secretUtf8);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    void arm();
    void disarm();
    // Freed blocks that held the secret in either form while the watch was armed.
    unsigned hits() const;
};

}  // namespace vantorel::testing
