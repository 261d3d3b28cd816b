#include "webauthn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Encoded {
    int result;
    std::size_t length;
    std::string text;  // up to the NUL, or the whole buffer when none was written
};

Encoded encode(const std::vector<std::uint8_t>& data, std::size_t capacity)
{
    std::vector<char> out(capacity + 1, '#');
    std::size_t length = capacity;
    static const std::uint8_t nothing = 0;
    const std::uint8_t* source = data.empty() ? &nothing : data.data();  // empty, but not null
    const int result = webauthn_base64_url_encode(source, data.size(), out.data(), &length);
    const auto end = std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(capacity), '\0');
    return {result, length, std::string(out.begin(), end)};
}

struct Decoded {
    int result;
    std::size_t length;
    std::vector<std::uint8_t> bytes;  // the whole buffer
};

Decoded decode(const std::string& text, std::size_t capacity)
{
    std::vector<std::uint8_t> out(capacity + 1, 0xEE);  // never null storage
    std::size_t length = capacity;
    const int result = webauthn_base64_url_decode(text.data(), text.size(), out.data(), &length);
    out.pop_back();
    return {result, length, out};
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(Base64UrlTest, EncodesWithTheUrlAlphabetAndNoPadding)
{
    const struct {
        std::vector<std::uint8_t> data;
        std::string text;
    } cases[] = {
        {bytesOf("f"), "Zg"},        {bytesOf("fo"), "Zm8"},       {bytesOf("foo"), "Zm9v"},
        {bytesOf("foob"), "Zm9vYg"}, {{0xFB, 0xFF, 0xBF}, "-_-_"}, {{0x00, 0x00, 0x3E, 0xFF}, "AAA-_w"},
    };
    for (const auto& testCase : cases) {
        const Encoded encoded = encode(testCase.data, 64);
        EXPECT_EQ(encoded.result, 0) << testCase.text;
        EXPECT_EQ(encoded.text, testCase.text);
        EXPECT_EQ(encoded.length, testCase.text.size());
    }
}

TEST(Base64UrlTest, EncodingCapacityCountsTheNul)
{
    const std::vector<std::uint8_t> threeBytes = bytesOf("foo");

    const Encoded exactText = encode(threeBytes, 4);
    EXPECT_EQ(exactText.result, -1);
    EXPECT_EQ(exactText.length, 5u);
    EXPECT_EQ(exactText.text, "Zm9v");  // the characters that fitted, no NUL

    const Encoded withNul = encode(threeBytes, 5);
    EXPECT_EQ(withNul.result, 0);
    EXPECT_EQ(withNul.length, 4u);
    EXPECT_EQ(withNul.text, "Zm9v");
}

TEST(Base64UrlTest, EncodingNothingWritesAnEmptyText)
{
    const Encoded intoOne = encode({}, 1);
    EXPECT_EQ(intoOne.result, 0);
    EXPECT_EQ(intoOne.length, 0u);
    EXPECT_EQ(intoOne.text, "");

    const Encoded intoNone = encode({}, 0);
    EXPECT_EQ(intoNone.result, -1);
    EXPECT_EQ(intoNone.length, 1u);
}

TEST(Base64UrlTest, NullPointersAreRefusedWithTheLengthUntouched)
{
    std::uint8_t byte = 1;
    char text[8];
    std::size_t length = sizeof text;
    EXPECT_EQ(webauthn_base64_url_encode(nullptr, 1, text, &length), -1);
    EXPECT_EQ(webauthn_base64_url_encode(&byte, 1, nullptr, &length), -1);
    EXPECT_EQ(webauthn_base64_url_encode(&byte, 1, text, nullptr), -1);
    EXPECT_EQ(webauthn_base64_url_decode(nullptr, 1, &byte, &length), -1);
    EXPECT_EQ(webauthn_base64_url_decode("AA", 2, nullptr, &length), -1);
    EXPECT_EQ(webauthn_base64_url_decode("AA", 2, &byte, nullptr), -1);
    EXPECT_EQ(length, sizeof text);
}

TEST(Base64UrlTest, DecodingFillsTheBufferExactlyOrReportsTheFullLength)
{
    const Decoded exact = decode("Zm9vYg", 4);
    EXPECT_EQ(exact.result, 0);
    EXPECT_EQ(exact.length, 4u);
    EXPECT_EQ(exact.bytes, bytesOf("foob"));

    const Decoded oneShort = decode("Zm9vYg", 3);
    EXPECT_EQ(oneShort.result, -1);
    EXPECT_EQ(oneShort.length, 4u);
    EXPECT_EQ(oneShort.bytes, bytesOf("foo"));

    const Decoded empty = decode("", 0);
    EXPECT_EQ(empty.result, 0);
    EXPECT_EQ(empty.length, 0u);
}

// Some services pad their ids: the "=" that completes the last group of four carries no bits.
TEST(Base64UrlTest, DecodingAcceptsPaddingThatCompletesTheLastGroup)
{
    const struct {
        std::string text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"Zg==", bytesOf("f")},         {"Zm8=", bytesOf("fo")}, {"Zm9vYg==", bytesOf("foob")},
        {"Zm9vYmE=", bytesOf("fooba")}, {"-_8=", {0xFB, 0xFF}},
    };
    for (const auto& testCase : cases) {
        const std::size_t size = testCase.bytes.size();
        const Decoded exact = decode(testCase.text, size);
        EXPECT_EQ(exact.result, 0) << testCase.text;
        EXPECT_EQ(exact.length, size) << testCase.text;
        EXPECT_EQ(exact.bytes, testCase.bytes) << testCase.text;

        const Decoded oneShort = decode(testCase.text, size - 1);
        EXPECT_EQ(oneShort.result, -1) << testCase.text;
        EXPECT_EQ(oneShort.length, size) << testCase.text;
    }
}

// A credential id is never cut short at a stray character and then used: anything but the
// canonical encoding of a byte string, bare or padded, is refused, and nothing is written.
TEST(Base64UrlTest, DecodingRefusesEverythingButCanonicalBase64Url)
{
    const std::string refused[] = {
        "Zm9v=",  // padding after a whole group
        "Zm9v==",
        "Zg=",    // padding that does not complete the group
        "Zg===",  // more than completes it
        "Zm8==",
        "Z===",  // six bits make no byte, padded or not
        "=",
        "====",
        "Zg==Zm8",  // padding inside the text
        "Zg==\n",
        "Zh==",     // leftover bits must be zero, padded or not
        "Zm+v",     // standard alphabet
        "Zm/v",     // standard alphabet
        "Zm9v Yg",  // whitespace
        "Zm9v\nYg",
        std::string("Zm\0v", 4),  // NUL inside the given length
        "Z",                      // six bits make no byte
        "Zm9vY",                  // nor do thirty
        "Zh",                     // "f" is "Zg": leftover bits must be zero
        "Zm9",                    // "fo" is "Zm8"
        "Zm9v\xC3\xA9",
    };
    for (const std::string& text : refused) {
        const Decoded decoded = decode(text, 16);
        EXPECT_EQ(decoded.result, -1) << text;
        EXPECT_EQ(decoded.length, 0u) << text;
        EXPECT_EQ(decoded.bytes, std::vector<std::uint8_t>(16, 0xEE)) << text;
    }
}

TEST(Base64UrlTest, EveryByteStringRoundTrips)
{
    for (std::size_t size = 0; size <= 70; ++size) {
        std::vector<std::uint8_t> data(size);
        for (std::size_t index = 0; index < size; ++index) {
            data[index] = static_cast<std::uint8_t>(index * 37 + size * 11);
        }
        const Encoded encoded = encode(data, 128);
        ASSERT_EQ(encoded.result, 0);
        const Decoded decoded = decode(encoded.text, size);
        ASSERT_EQ(decoded.result, 0) << encoded.text;
        EXPECT_EQ(decoded.length, size);
        EXPECT_EQ(decoded.bytes, data);
    }
}
