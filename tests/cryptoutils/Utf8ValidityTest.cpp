/*
 * Checks isUtf8 against a table of named byte strings, each marked as UTF-8 that should be
 * accepted or rejected. Each table row becomes one instance of a single parameterised test, named
 * after its row.
 */
#include "Utf8Validity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    // The expected result of isUtf8 for text.
    bool valid;
};

// Lets gtest print a failing case by its name instead of dumping its raw bytes.
void PrintTo(const Utf8Case& utf8Case, std::ostream* out)
{
    *out << utf8Case.name;
}

// EmbeddedZero uses the length constructor because a plain literal would end at the zero byte. The
// names must stay unique and free of spaces, since each one becomes a test name.
const Utf8Case UTF8_CASES[] = {
    {"Empty", "", true},
    {"Ascii", "CN=Mari,O=Vantorel", true},
    {"EmbeddedZero", std::string("a\0b", 3), true},
    {"TwoBytes", "\xC3\xA4", true},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", true},
    {"FirstAfterSurrogates", "\xEE\x80\x80", true},
    {"LastOfThreeBytes", "\xEF\xBF\xBF", true},
    {"FourBytes", "\xF0\x9D\x84\x9E", true},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
    {"StrayContinuation", "\x80", false},
    {"CutSequence", "a\xC3", false},
    {"CutBeforeAnotherCharacter", "\xE2\x82x", false},
    {"OverlongTwoBytes", "\xC1\xBF", false},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", false},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
    {"Surrogate", "\xED\xA0\x80", false},
    {"PastLastCodePoint", "\xF4\x90\x80\x80", false},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", false},
    {"NeverUsedByte", "\xFF", false},
};

class Utf8ValidityTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ValidityTest, OnlyUtf8AsRfc3629HasItIsAccepted)
{
    EXPECT_EQ(isUtf8(GetParam().text), GetParam().valid);
}

// The generator turns each row's name into the test's suffix, as in
// Texts/Utf8ValidityTest.OnlyUtf8AsRfc3629HasItIsAccepted/Surrogate.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8ValidityTest, ::testing::ValuesIn(UTF8_CASES),
                         [](const ::testing::TestParamInfo<Utf8Case>& test) { return std::string(test.param.name); });

}  // namespace
