/*
 * Provides unpadded base64url encoding and decoding for C callers. Both functions write only what
 * fits in the capacity passed in *len but keep counting, so a call that fails for lack of room
 * still reports the size it needs. The decoder first drops up to two trailing '=' from a text that
 * is a whole number of four-character groups. It then refuses any text that is not the canonical
 * encoding of exactly one byte string.
 */
#include "webauthn.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t NOT_IN_ALPHABET = 0xFF;

// Built at compile time: each alphabet character maps to its 6-bit value, and every other byte
// maps to NOT_IN_ALPHABET.
constexpr std::array<std::uint8_t, 256> decodingTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = NOT_IN_ALPHABET;
    }
    for (std::uint8_t value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(ALPHABET[value])] = value;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> DECODING = decodingTable();

std::size_t encodedLength(std::size_t byteCount)
{
    // A leftover of one byte needs 2 characters and a leftover of two bytes needs 3. For example,
    // 5 bytes give 1*4+3 = 7 characters.
    constexpr std::size_t TAIL_CHARACTERS[] = {0, 2, 3};
    return byteCount / 3 * 4 + TAIL_CHARACTERS[byteCount % 3];
}

// Every character in the alphabet, and the leftover bits of the last character zero: only
// such a text is the encoding of exactly one byte string, so nothing is silently dropped.
bool isCanonical(const char* text, std::size_t length)
{
    for (std::size_t index = 0; index < length; ++index) {
        if (DECODING[static_cast<unsigned char>(text[index])] == NOT_IN_ALPHABET) {
            return false;
        }
    }
    const std::size_t tail = length % 4;
    // A lone leftover character carries only 6 bits, never a whole byte.
    if (tail == 1) {
        return false;
    }
    if (tail == 0) {
        return true;
    }
    const std::uint8_t last = DECODING[static_cast<unsigned char>(text[length - 1])];
    // Two leftover characters carry 12 bits for one byte, leaving 4 unused low bits in the last
    // one. Three carry 18 bits for two bytes, leaving 2.
    const std::uint8_t leftoverMask = tail == 2 ? 0x0F : 0x03;
    return (last & leftoverMask) == 0;
}

// Some services pad: one or two "=" that complete the last group of four carry no bits. Any
// other "=" stays in the text, where the canonical check refuses it.
std::size_t lengthWithoutPadding(const char* text, std::size_t length)
{
    if (length % 4 != 0) {
        return length;
    }
    std::size_t end = length;
    // At most two '=' go. For example, "QQ==" has length 4, so it is cut to 2 characters. "QQ="
    // has length 3 and is left whole, so its '=' fails the alphabet check.
    while (end > 0 && length - end < 2 && text[end - 1] == '=') {
        --end;
    }
    return end;
}

}  // namespace

extern "C" int webauthn_base64_url_encode(const void* data, size_t data_len, char* out, size_t* len)
{
    if (data == nullptr || out == nullptr || len == nullptr) {
        return -1;
    }
    const std::size_t capacity = *len;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t position = 0;
    // put keeps counting past capacity, so the full length is known even when out is too small.
    const auto put = [&](unsigned value) {
        if (position < capacity) {
            out[position] = ALPHABET[value & 0x3F];
        }
        ++position;
    };
    std::size_t index = 0;
    for (; index + 3 <= data_len; index += 3) {
        const unsigned group = unsigned{bytes[index]} << 16 | unsigned{bytes[index + 1]} << 8 | bytes[index + 2];
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        put(group);
    }
    if (data_len - index == 1) {
        const unsigned group = unsigned{bytes[index]} << 16;
        put(group >> 18);
        put(group >> 12);
    } else if (data_len - index == 2) {
        const unsigned group = unsigned{bytes[index]} << 16 | unsigned{bytes[index + 1]} << 8;
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
    }
    const std::size_t characters = encodedLength(data_len);
    // The terminator needs one more slot: with capacity 4 and 4 characters, the call fails and
    // sets *len to 5.
    if (characters < capacity) {
        out[characters] = '\0';
        *len = characters;
        return 0;
    }
    *len = characters + 1;
    return -1;
}

extern "C" int webauthn_base64_url_decode(const char* text, size_t text_len, uint8_t* out, size_t* len)
{
    if (text == nullptr || out == nullptr || len == nullptr) {
        return -1;
    }
    const std::size_t length = lengthWithoutPadding(text, text_len);
    if (!isCanonical(text, length)) {
        *len = 0;
        return -1;
    }
    const std::size_t capacity = *len;
    std::size_t written = 0;
    unsigned accumulator = 0;
    unsigned pendingBits = 0;
    for (std::size_t index = 0; index < length; ++index) {
        // The 24-bit mask keeps the accumulator bounded, since at most 13 bits are ever pending
        // before a byte is taken out.
        accumulator = (accumulator << 6 | DECODING[static_cast<unsigned char>(text[index])]) & 0xFFFFFF;
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            if (written < capacity) {
                out[written] = static_cast<std::uint8_t>(accumulator >> pendingBits);
            }
            ++written;
        }
    }
    *len = written;
    // When the buffer is too small, *len still holds the full decoded count, so the caller can
    // retry with that size.
    return written <= capacity ? 0 : -1;
}
