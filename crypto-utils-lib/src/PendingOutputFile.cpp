#include "PendingOutputFile.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int NAME_ATTEMPTS = 16;

std::string randomSuffix()
{
    unsigned char bytes[6] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return std::string();
    }
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (const unsigned char byte : bytes) {
        suffix += digits[byte >> 4];
        suffix += digits[byte & 0x0F];
    }
    return suffix;
}

}  // namespace

PendingOutputFile::~PendingOutputFile()
{
    discard();
}

bool PendingOutputFile::open(const std::string& path, const char* mode)
{
    discard();
    // "x": the pending file is always a new one of our own, never an existing file or link.
    const std::string exclusiveMode = std::string(mode) + "x";
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string suffix = randomSuffix();
        if (suffix.empty()) {
            return false;
        }
        const std::string pendingPath = path + ".partial-" + suffix;
        errno = 0;
        m_bio.reset(BIO_new_file(pendingPath.c_str(), exclusiveMode.c_str()));
        if (m_bio) {
            m_path = path;
            m_pendingPath = pendingPath;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool PendingOutputFile::commit()
{
    if (!m_bio || BIO_flush(m_bio.get()) != 1) {
        return false;
    }
    m_bio.reset();
    if (std::rename(m_pendingPath.c_str(), m_path.c_str()) != 0) {
        return false;
    }
    m_pendingPath.clear();
    return true;
}

void PendingOutputFile::discard() noexcept
{
    m_bio.reset();
    if (!m_pendingPath.empty()) {
        std::remove(m_pendingPath.c_str());
        m_pendingPath.clear();
    }
}
