#pragma once

#include <vector>

// Wipes a local byte buffer when the scope ends, whatever it then holds.
class BytesWipeGuard {
public:
    explicit BytesWipeGuard(std::vector<unsigned char>& bytes) noexcept;
    ~BytesWipeGuard();

    BytesWipeGuard(const BytesWipeGuard&) = delete;
    BytesWipeGuard& operator=(const BytesWipeGuard&) = delete;

private:
    std::vector<unsigned char>& m_bytes;
};
