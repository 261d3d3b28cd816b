#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The one owner of secret bytes (PINs, passwords, key material): wipes them when destroyed,
// when moved from, when cleared and when its storage is replaced. Not copyable, so no copy of
// the secret escapes by accident.
class SecretBuffer {
public:
    SecretBuffer() noexcept = default;
    // size zero bytes.
    explicit SecretBuffer(std::size_t size);
    SecretBuffer(const void* bytes, std::size_t size);
    ~SecretBuffer();

    SecretBuffer(SecretBuffer&& other) noexcept;
    SecretBuffer& operator=(SecretBuffer&& other) noexcept;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    unsigned char* data() noexcept { return m_bytes.get(); }
    const unsigned char* data() const noexcept { return m_bytes.get(); }
    std::size_t size() const noexcept { return m_size; }
    std::string_view view() const noexcept;

    // For interfaces that fix a byte vector: wipes what bytes held, then copies the secret in.
    void copyTo(std::vector<unsigned char>& bytes) const;

    // Shrinking wipes the bytes cut off; growing moves into new storage, wiping the old one,
    // and fills with zero bytes.
    void resize(std::size_t size);
    void clear() noexcept;

private:
    void release() noexcept;

    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Overwrites size bytes with zeros through a call the compiler cannot remove.
void wipeMemory(void* bytes, std::size_t size) noexcept;

// Wipes a std::string over its whole capacity, the short-string buffer included, and empties it.
// For secrets whose type an interface fixes as std::string.
void wipeString(std::string& text) noexcept;

// Wipes a byte vector over its whole capacity and empties it. For secrets whose type an
// interface fixes as a byte vector.
void wipeBytes(std::vector<unsigned char>& bytes) noexcept;
