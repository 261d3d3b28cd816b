/*
 * Turns a MAC into HOTP digits. It takes 31 bits at an offset named by the low nibble of the last
 * byte, then reduces them modulo a power of ten and pads them with leading zeros.
 */
#include "HotpTruncation.h"

const std::uint32_t DIGITS_POWER[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

bool bDynamicTruncate(const unsigned char* mac, std::size_t length, std::uint32_t& value)
{
    if (length == 0) {
        return false;
    }
    // The offset is 0 to 15. With a 20-byte MAC, offset 15 reads bytes 15 to 18.
    const std::size_t offset = mac[length - 1] & 0x0F;
    if (length < offset + 4) {
        return false;
    }
    // The top bit is cleared, so the value fits in 31 bits.
    value = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
            (static_cast<std::uint32_t>(mac[offset + 1]) << 16) | (static_cast<std::uint32_t>(mac[offset + 2]) << 8) |
            static_cast<std::uint32_t>(mac[offset + 3]);
    return true;
}

std::string hotpDigits(std::uint32_t value, unsigned long digits)
{
    // For example, a value of 1234 with 6 digits gives "1234", padded to "001234".
    const std::string code = std::to_string(value % DIGITS_POWER[digits]);
    return std::string(digits - code.size(), '0') + code;
}
