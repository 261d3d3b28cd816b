/*
 * Secret bytes live in one heap block whose capacity can be larger than the size in use. A resize
 * within the capacity wipes or zero-fills in place. Growing copies into a new zeroed buffer and
 * moves it in, and that move assignment wipes and frees the old block. Clearing, destruction and
 * release wipe the whole capacity. The free functions do the same for std::string and byte vectors
 * over their full capacity.
 */
#include "SecretBuffer.h"

#include <openssl/crypto.h>

#include <cstring>

// make_unique of an array value-initialises it, so new storage starts as zeros. A size of zero
// allocates nothing.
SecretBuffer::SecretBuffer(std::size_t size)
    : m_bytes(size == 0 ? nullptr : std::make_unique<unsigned char[]>(size)), m_size(size), m_capacity(size)
{
}

SecretBuffer::SecretBuffer(const void* bytes, std::size_t size) : SecretBuffer(size)
{
    if (size != 0) {
        std::memcpy(m_bytes.get(), bytes, size);
    }
}

SecretBuffer::~SecretBuffer()
{
    release();
}

// The moved-from buffer is left with a null block and size zero, so its destructor wipes nothing.
SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_size(other.m_size), m_capacity(other.m_capacity)
{
    other.m_size = 0;
    other.m_capacity = 0;
}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept
{
    if (this != &other) {
        // This buffer's own secret is wiped before it takes over the other's storage.
        release();
        m_bytes = std::move(other.m_bytes);
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    return *this;
}

std::string_view SecretBuffer::view() const noexcept
{
    // An empty buffer gives a default view rather than one over a null pointer.
    return m_size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(m_bytes.get()), m_size);
}

void SecretBuffer::copyTo(std::vector<unsigned char>& bytes) const
{
    wipeBytes(bytes);
    bytes.assign(m_bytes.get(), m_bytes.get() + m_size);
}

void SecretBuffer::resize(std::size_t size)
{
    // Example: capacity 10, size 6. resize(3) wipes bytes 3 to 5; resize(8) zeroes bytes 6 and 7.
    if (size <= m_capacity) {
        if (size < m_size) {
            wipeMemory(m_bytes.get() + size, m_size - size);
        } else if (size > m_size) {
            std::memset(m_bytes.get() + m_size, 0, size - m_size);
        }
        m_size = size;
        return;
    }
    // grown is zero-filled past the copied bytes. After the move, grown holds nothing for its
    // destructor to wipe.
    SecretBuffer grown(size);
    if (m_size != 0) {
        std::memcpy(grown.m_bytes.get(), m_bytes.get(), m_size);
    }
    *this = std::move(grown);
}

void SecretBuffer::clear() noexcept
{
    if (m_bytes) {
        // The whole capacity is wiped, not only the bytes in use.
        wipeMemory(m_bytes.get(), m_capacity);
    }
    m_size = 0;
}

void SecretBuffer::release() noexcept
{
    clear();
    m_bytes.reset();
    m_capacity = 0;
}

void wipeMemory(void* bytes, std::size_t size) noexcept
{
    if (size != 0) {
        OPENSSL_cleanse(bytes, size);
    }
}

void wipeString(std::string& text) noexcept
{
    // Growing within the capacity never reallocates, so the whole buffer is wiped in place.
    text.resize(text.capacity());
    wipeMemory(text.data(), text.size());
    text.clear();
}

void wipeBytes(std::vector<unsigned char>& bytes) noexcept
{
    // As for strings: within the capacity the storage stays where it is.
    bytes.resize(bytes.capacity());
    wipeMemory(bytes.data(), bytes.size());
    bytes.clear();
}
