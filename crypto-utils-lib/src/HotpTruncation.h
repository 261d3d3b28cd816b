#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Entry n is 10 to the power n.
extern const std::uint32_t DIGITS_POWER[9];

// RFC 4226 dynamic truncation of a MAC into a 31-bit value. False when the MAC is too short
// for the offset that its last byte names, so nothing beyond the MAC is read.
bool bDynamicTruncate(const unsigned char* mac, std::size_t length, std::uint32_t& value);

// The HOTP code of a truncated value as exactly `digits` decimal characters (digits 1 to 8).
std::string hotpDigits(std::uint32_t value, unsigned long digits);
