/*
 * Checks bDynamicTruncate and hotpDigits, the two steps that turn an HMAC into a HOTP code.
 * Truncation takes four bytes at an offset given by the MAC's last byte and clears the top bit.
 * hotpDigits reduces the result to a fixed number of decimal digits, keeping leading zeros. The
 * RFC table runs both steps on known HMACs, and the other tests cover the highest offset, input
 * too short for its offset and the DIGITS_POWER table.
 */
#include "HotpTruncation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool truncateMac(const std::vector<unsigned char>& mac, std::uint32_t& value)
{
    return bDynamicTruncate(mac.data(), mac.size(), value);
}

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // Reads two characters at a time, so a trailing odd character is ignored.
    for (std::size_t index = 0; index + 1 < hex.size(); index += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(index, 2), nullptr, 16)));
    }
    return bytes;
}

struct RfcCase {
    unsigned counter;
    const char* hmacHex;
    std::uint32_t truncated;
    const char* hotp;
};

// RFC 4226 appendix D: HMAC-SHA1 of counters 0 to 9 with the secret "12345678901234567890".
const RfcCase RFC4226[] = {
    {0, "cc93cf18508d94934c64b65d8ba7667fb7cde4b0", 1284755224u, "755224"},
    {1, "75a48a19d4cbe100644e8ac1397eea747a2d33ab", 1094287082u, "287082"},
    {2, "0bacb7fa082fef30782211938bc1c5e70416ff44", 137359152u, "359152"},
    {3, "66c28227d03a2d5529262ff016a1e6ef76557ece", 1726969429u, "969429"},
    {4, "a904c900a64b35909874b33e61c5938a8e15ed1c", 1640338314u, "338314"},
    {5, "a37e783d7b7233c083d4f62926c7a25f238d0316", 868254676u, "254676"},
    {6, "bc9cd28561042c83f219324d3c607256c03272ae", 1918287922u, "287922"},
    {7, "a4fb960c0bc06e1eabb804e5b397cdc4b45596fa", 82162583u, "162583"},
    {8, "1b3c89f65e6c9e883012052823443f048b4332db", 673399871u, "399871"},
    {9, "1637409809a679dc698207310c8c7fc07290d9e5", 645520489u, "520489"},
};

void PrintTo(const RfcCase& rfcCase, std::ostream* out)
{
    *out << "counter_" << rfcCase.counter;
}

class Rfc4226TruncationTest : public ::testing::TestWithParam<RfcCase> {};

TEST_P(Rfc4226TruncationTest, GivesTheRfcValue)
{
    std::uint32_t value = 0;
    ASSERT_TRUE(truncateMac(fromHex(GetParam().hmacHex), value));
    EXPECT_EQ(value, GetParam().truncated);
    EXPECT_EQ(hotpDigits(value, 6), GetParam().hotp);
}

INSTANTIATE_TEST_SUITE_P(Counters0To9, Rfc4226TruncationTest, ::testing::ValuesIn(RFC4226));

TEST(HotpDigits, ShortCodesGetLeadingZeros)
{
    EXPECT_EQ(hotpDigits(12345, 8), "00012345");
    // 100000007 modulo 10^8 is 7, padded to 00000007. One digit of 1284755224 is its last digit,
    // 4.
    EXPECT_EQ(hotpDigits(100000000u + 7, 8), "00000007");
    EXPECT_EQ(hotpDigits(1284755224u, 1), "4");
    EXPECT_EQ(hotpDigits(1284755224u, 8), "84755224");
}

TEST(HotpDigits, PowersOfTen)
{
    for (std::size_t digits = 0; digits < 9; ++digits) {
        EXPECT_EQ(std::to_string(DIGITS_POWER[digits]), "1" + std::string(digits, '0'));
    }
}

TEST(DynamicTruncation, TheHighestOffsetUsesTheLastFourBytesBeforeTheEnd)
{
    std::vector<unsigned char> mac(20, 0);
    // The last byte 0x0F gives offset 15, so bytes 15 to 18 are taken: 0xFF010203 with its top bit
    // cleared is 0x7F010203.
    mac[15] = 0xFF;
    mac[16] = 0x01;
    mac[17] = 0x02;
    mac[18] = 0x03;
    mac[19] = 0x0F;
    std::uint32_t value = 0;
    ASSERT_TRUE(truncateMac(mac, value));
    EXPECT_EQ(value, 0x7F010203u);
}

TEST(DynamicTruncation, AMacTooShortForItsOffsetIsRefused)
{
    std::uint32_t value = 0xABCD;
    EXPECT_FALSE(truncateMac({}, value));
    EXPECT_FALSE(truncateMac({0x01, 0x02, 0x03}, value));
    // Offset 8 needs 12 bytes.
    EXPECT_FALSE(truncateMac(std::vector<unsigned char>(11, 0x08), value));
    // The failed calls leave value as it was.
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_TRUE(truncateMac(std::vector<unsigned char>(12, 0x08), value));
    // A zero last byte gives offset 0, which four bytes satisfy.
    EXPECT_TRUE(truncateMac({0x00, 0x00, 0x00, 0x00}, value));
}

}  // namespace
