/*
 * Tests base32_decode, which decodes text into a caller's buffer of given capacity and returns the
 * number of bytes written, or -1. Each parameterised case fills the buffer plus one guard byte
 * with 0xEE, so it shows both the decoded bytes and what, if anything, was written right after
 * them. The failure tests cover a character outside the alphabet and null pointers.
 */
#include "Base32.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// outLen is the capacity passed to the decoder; expectedBytes is compared only when expectedResult
// is not negative.
struct DecodeCase {
    const char* name;
    const char* text;
    unsigned long outLen;
    int expectedResult;
    std::string expectedBytes;
};

void PrintTo(const DecodeCase& decodeCase, std::ostream* out)
{
    *out << decodeCase.name;
}

class Base32DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base32DecodeTest, DecodesTheTextIntoTheBuffer)
{
    const DecodeCase& decodeCase = GetParam();
    std::vector<unsigned char> out(decodeCase.outLen + 1, 0xEE);
    const int result = base32_decode(decodeCase.text, out.data(), decodeCase.outLen);
    ASSERT_EQ(result, decodeCase.expectedResult);
    if (result < 0) {
        return;
    }
    EXPECT_EQ(std::string(out.begin(), out.begin() + result), decodeCase.expectedBytes);
    // A zero terminator is written only when the output leaves room: MFRGG with capacity 3 fills
    // all three bytes, so the guard byte must still be 0xEE.
    if (static_cast<unsigned long>(result) < decodeCase.outLen) {
        EXPECT_EQ(out[static_cast<std::size_t>(result)], 0) << "a terminator follows when there is room";
    } else {
        EXPECT_EQ(out[decodeCase.outLen], 0xEE) << "a full buffer gets no terminator and nothing beyond it";
    }
}

// Blanks, line breaks and dashes are skipped and lower case is folded. Decoding ends at the first
// = or when the buffer is full, and the digits 0, 1 and 8 are read as letters.
INSTANTIATE_TEST_SUITE_P(Texts, Base32DecodeTest,
                         ::testing::Values(DecodeCase{"padded", "MFRGG===", 16, 3, "abc"},
                                           DecodeCase{"lowercase", "mfrgg", 16, 3, "abc"},
                                           DecodeCase{"dash", "MFR-GG", 16, 3, "abc"},
                                           DecodeCase{"blanks_and_line_breaks", " MF\tRG\r\nG ", 16, 3, "abc"},
                                           DecodeCase{"stops_at_capacity", "MFRGG===", 2, 2, "ab"},
                                           DecodeCase{"exact_capacity", "MFRGG", 3, 3, "abc"},
                                           DecodeCase{"empty", "", 16, 0, ""},
                                           DecodeCase{"no_capacity", "MFRGG", 0, 0, ""},
                                           DecodeCase{"foobar", "MZXW6YTBOI======", 16, 6, "foobar"},
                                           // "0", "1" and "8" stand for "O", "L" and "B".
                                           DecodeCase{"zero_as_O", "0000", 16, 2, std::string("\x73\x9c", 2)},
                                           DecodeCase{"letter_L", "LLLL", 16, 2, std::string("\x5a\xd6", 2)},
                                           DecodeCase{"one_as_L", "1111", 16, 2, std::string("\x5a\xd6", 2)},
                                           DecodeCase{"eight_as_B", "8888", 16, 2, std::string("\x08\x42", 2)},
                                           DecodeCase{"padding_ends_input", "MFRGG=MZXW6", 16, 3, "abc"}));

// Bytes decoded before the bad character stay in the buffer: MFRG gives ab before the * is
// reached.
TEST(Base32DecodeFailures, ACharacterOutsideTheAlphabetGivesMinusOneAndKeepsWhatWasWritten)
{
    unsigned char out[8] = {};
    EXPECT_EQ(base32_decode("MFRG*G", out, sizeof out), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "ab");
    EXPECT_EQ(base32_decode("MF9A", out, sizeof out), -1);
}

TEST(Base32DecodeFailures, ANullTextGivesMinusOne)
{
    // A null text returns -1 before anything is written to the buffer.
    unsigned char out[4] = {1, 2, 3, 4};
    EXPECT_EQ(base32_decode(nullptr, out, sizeof out), -1);
    EXPECT_EQ(out[0], 1);
}

TEST(Base32DecodeFailures, ANullOutputWithRoomGivesMinusOne)
{
    EXPECT_EQ(base32_decode("MFRGG", nullptr, 4), -1);
}

}  // namespace
