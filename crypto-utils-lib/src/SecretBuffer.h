#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

    // Takes the text's bytes and wipes the string over its whole capacity.
    static SecretBuffer takeString(std::string& text);

    unsigned char* data() noexcept { return m_bytes.get(); }
    const unsigned char* data() const noexcept { return m_bytes.get(); }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    std::string_view view() const noexcept;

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

// Wipes a std::string over its whole capacity, the short-string buffer included, and empties it.
// For secrets whose type an interface fixes as std::string.
void wipeString(std::string& text) noexcept;
