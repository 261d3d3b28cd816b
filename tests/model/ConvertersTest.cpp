/*
 * Tests ModelBase's static converters between C++ values, JSON, text, Base64 and multipart parts.
 * For each, it checks what is accepted, what value is left on rejection, and whether failure shows
 * as a false return or as a thrown json_exception or invalid_argument. Parameterised tables cover
 * Base64 round trips, malformed Base64, and integer range for each width. Single tests cover
 * floating point, text parsing and printing, date-times, and how HttpContent is copied and written
 * as JSON. readAll and partHolding turn streams and parts into plain strings, so results compare
 * as text.
 */
#include "ModelTestSupport.h"

#include "model/HttpContent.h"
#include "model/ModelBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

using modeltest::json;
using orchestrator::model::HttpContent;
using orchestrator::model::ModelBase;

namespace {

// Reads the stream to its end; the istreambuf_iterator pair copies bytes unformatted, so zero
// bytes and whitespace survive.
std::string readAll(const std::shared_ptr<std::istream>& stream)
{
    return std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

// fromString's return value is ignored; the tests below rely on it filling part with the text as
// its data.
std::shared_ptr<HttpContent> partHolding(const std::string& text)
{
    std::shared_ptr<HttpContent> part;
    ModelBase::fromString(text, part);
    return part;
}

struct Base64Case
{
    std::string bytes;
    std::string encoded;
};

void PrintTo(const Base64Case& sample, std::ostream* out)
{
    *out << '"' << sample.encoded << '"';
}

class Base64RoundTrip : public testing::TestWithParam<Base64Case>
{
};

TEST_P(Base64RoundTrip, EncodesToTheStandardTextAndDecodesBack)
{
    const Base64Case& sample = GetParam();
    // The string and stream overloads of toBase64 must give the same text, and fromBase64 must
    // give back the exact bytes.
    EXPECT_EQ(ModelBase::toBase64(sample.bytes), sample.encoded);
    EXPECT_EQ(ModelBase::toBase64(std::make_shared<std::istringstream>(sample.bytes)), sample.encoded);
    EXPECT_EQ(readAll(ModelBase::fromBase64(sample.encoded)), sample.bytes);
}

// Length modulo 3 decides padding: "foo" gives no '=', "f" gives "==" and "fo" gives one '='. The
// 0xFF and 0xFB rows reach the '/' and '+' characters.
INSTANTIATE_TEST_SUITE_P(Rfc4648AndEdges, Base64RoundTrip,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                         Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                         Base64Case{"A", "QQ=="}, Base64Case{"\xff\xff\xff", "////"},
                                         Base64Case{std::string("\0\0\0\0", 4), "AAAAAA=="},
                                         Base64Case{"\xfb\xff", "+/8="}));

TEST(Base64, EveryByteValueSurvivesTheRoundTrip)
{
    // Builds a string of all 256 byte values to slice from.
    std::string bytes;
    for (int value = 0; value < 256; ++value)
    {
        bytes += static_cast<char>(value);
    }
    // Lengths 0, 37, 74 and so on up to 222 cover every remainder modulo 3, so each padding form
    // is round-tripped.
    for (std::size_t length = 0; length <= bytes.size(); length += 37)
    {
        const std::string input = bytes.substr(0, length);
        EXPECT_EQ(readAll(ModelBase::fromBase64(ModelBase::toBase64(input))), input) << "length " << length;
    }
}

struct MalformedBase64
{
    std::string encoded;
    std::string message;
};

void PrintTo(const MalformedBase64& sample, std::ostream* out)
{
    *out << '"' << sample.encoded << '"';
}

class Base64Malformed : public testing::TestWithParam<MalformedBase64>
{
};

TEST_P(Base64Malformed, IsRejectedWithItsReason)
{
    // Rejection must come as web::json::json_exception with the row's exact message; a return
    // without a throw fails the case.
    try
    {
        ModelBase::fromBase64(GetParam().encoded);
        FAIL() << "decoded \"" << GetParam().encoded << "\"";
    }
    catch (const web::json::json_exception& error)
    {
        EXPECT_STREQ(error.what(), GetParam().message.c_str());
    }
}

// The two messages are compared as exact what() text with EXPECT_STREQ.
const std::string NON_VALID = "Non-Valid Character in Base 64!";
const std::string BAD_PADDING = "Invalid Padding in Base 64!";

// Short unpadded input such as "QQ", and any stray character before the first '=' (whitespace,
// '-', '_', a zero byte, '!'), give the non-valid message. Once '=' appears, any later non-'='
// character, too many pads or a pad where the length does not allow it gives the padding message.
// So "QQ== " fails on padding although a space elsewhere fails as non-valid.
INSTANTIATE_TEST_SUITE_P(Table, Base64Malformed,
                         testing::Values(MalformedBase64{"QQ", NON_VALID}, MalformedBase64{"Q", NON_VALID},
                                         MalformedBase64{"QQQ", NON_VALID}, MalformedBase64{"Zm9v\nYmFy", NON_VALID},
                                         MalformedBase64{"Zm9vYmF\n", NON_VALID}, MalformedBase64{"Zm9 ", NON_VALID},
                                         MalformedBase64{"Zm9-", NON_VALID}, MalformedBase64{"Zm9_", NON_VALID},
                                         MalformedBase64{std::string("Zm9\0", 4), NON_VALID},
                                         MalformedBase64{"!===", NON_VALID}, MalformedBase64{"Q!==", NON_VALID},
                                         MalformedBase64{"Q=", BAD_PADDING}, MalformedBase64{"QQ=", BAD_PADDING},
                                         MalformedBase64{"Zm9vYmFy=", BAD_PADDING},
                                         MalformedBase64{"QQ==\n", BAD_PADDING}, MalformedBase64{"QQ== ", BAD_PADDING},
                                         MalformedBase64{"Q===Q", BAD_PADDING}, MalformedBase64{"Q===", BAD_PADDING},
                                         MalformedBase64{"====", BAD_PADDING}, MalformedBase64{"QQ==QQ==", BAD_PADDING},
                                         MalformedBase64{"QQ=x", BAD_PADDING}, MalformedBase64{"Q=QQ", BAD_PADDING},
                                         MalformedBase64{"=QQQ", BAD_PADDING}, MalformedBase64{"QQ==Zm9v", BAD_PADDING},
                                         MalformedBase64{"Zm9=Zm9v", BAD_PADDING}));

// What one JSON value gives when read into int32 and into int64; the Value members are what the
// target holds afterwards, even on failure.
struct IntegerWidthCase
{
    std::string json;
    int32_t int32Value;
    bool int32Ok;
    int64_t int64Value;
    bool int64Ok;
};

void PrintTo(const IntegerWidthCase& sample, std::ostream* out)
{
    *out << sample.json;
}

class IntegerWidths : public testing::TestWithParam<IntegerWidthCase>
{
};

TEST_P(IntegerWidths, KeepTheirRangeWithoutWrapping)
{
    const IntegerWidthCase& sample = GetParam();
    // Both start at 99, so the table shows each call writes the target even when it fails: a
    // rejected read leaves 0, not 99.
    int32_t narrow = 99;
    int64_t wide = 99;
    EXPECT_EQ(ModelBase::fromJson(json(sample.json), narrow), sample.int32Ok);
    EXPECT_EQ(narrow, sample.int32Value);
    EXPECT_EQ(ModelBase::fromJson(json(sample.json), wide), sample.int64Ok);
    EXPECT_EQ(wide, sample.int64Value);
}

// int32 takes only whole numbers within its range, so 4.7 and even 5.0 fail. int64 truncates
// fractions toward zero (-4.7 gives -4) but rejects values beyond its range, such as 9.3e18 and
// 18446744073709551615. Text, booleans, null and arrays fail for both widths.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerWidths,
    testing::Values(IntegerWidthCase{"42", 42, true, 42, true}, IntegerWidthCase{"4.7", 0, false, 4, true},
                    IntegerWidthCase{"-4.7", 0, false, -4, true}, IntegerWidthCase{"\"42\"", 0, false, 0, false},
                    IntegerWidthCase{"5", 5, true, 5, true}, IntegerWidthCase{"5.0", 0, false, 5, true},
                    IntegerWidthCase{"4294967301", 0, false, 4294967301LL, true},
                    IntegerWidthCase{"2147483647", 2147483647, true, 2147483647, true},
                    IntegerWidthCase{"-2147483648", std::numeric_limits<int32_t>::min(), true, -2147483648LL, true},
                    IntegerWidthCase{"2147483648", 0, false, 2147483648LL, true},
                    IntegerWidthCase{"9223372036854775807", 0, false, std::numeric_limits<int64_t>::max(), true},
                    IntegerWidthCase{"18446744073709551615", 0, false, 0, false},
                    IntegerWidthCase{"1e300", 0, false, 0, false}, IntegerWidthCase{"-1e300", 0, false, 0, false},
                    IntegerWidthCase{"9.3e18", 0, false, 0, false}, IntegerWidthCase{"true", 0, false, 0, false},
                    IntegerWidthCase{"null", 0, false, 0, false}, IntegerWidthCase{"[1]", 0, false, 0, false}));

// Only numbers held as floating point count, so the integer 5 is refused; a refusal stores NaN.
// 1e300 fits a double but not a float, so only the float read fails.
TEST(FloatingConversions, AcceptOnlyNumbersHeldAsFloatingPointThatFit)
{
    float narrow = 0;
    double wide = 0;
    EXPECT_FALSE(ModelBase::fromJson(json("5"), narrow));
    EXPECT_TRUE(std::isnan(narrow));
    EXPECT_FALSE(ModelBase::fromJson(json("5"), wide));
    EXPECT_TRUE(std::isnan(wide));
    EXPECT_TRUE(ModelBase::fromJson(json("5.5"), narrow));
    EXPECT_EQ(narrow, 5.5f);
    EXPECT_TRUE(ModelBase::fromJson(json("1e300"), wide));
    EXPECT_EQ(wide, 1e300);
    EXPECT_FALSE(ModelBase::fromJson(json("1e300"), narrow));
    EXPECT_TRUE(std::isnan(narrow));
}

// Integers are read from a leading number after spaces, so "  13abc" gives 13. "abc" fails and
// stores 0, empty or blank text fails and keeps the old value, and out-of-range numbers fail.
TEST(FromString, ReportsTextItCannotReadAsAFailure)
{
    int32_t number = 7;
    EXPECT_TRUE(ModelBase::fromString("42", number));
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(ModelBase::fromString("  13abc", number));
    EXPECT_EQ(number, 13);
    EXPECT_FALSE(ModelBase::fromString("abc", number));
    EXPECT_EQ(number, 0);
    number = 7;
    EXPECT_FALSE(ModelBase::fromString("", number));
    EXPECT_FALSE(ModelBase::fromString("   ", number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(ModelBase::fromString("4294967301", number));

    int64_t wide = 0;
    EXPECT_TRUE(ModelBase::fromString("-9223372036854775808", wide));
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(ModelBase::fromString("99999999999999999999", wide));

    double real = 0;
    EXPECT_TRUE(ModelBase::fromString("1.5", real));
    EXPECT_EQ(real, 1.5);
    EXPECT_FALSE(ModelBase::fromString("x1.5", real));

    bool flag = false;
    // Booleans are read as integers, so any nonzero value is true; a word fails and leaves false.
    EXPECT_TRUE(ModelBase::fromString("2", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ModelBase::fromString("0", flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(ModelBase::fromString("yes", flag));
    EXPECT_FALSE(flag);

    // Strings are read as one whitespace-delimited word; empty input fails and keeps the old
    // value.
    std::string word = "kept";
    EXPECT_TRUE(ModelBase::fromString("two words", word));
    EXPECT_EQ(word, "two");
    word = "kept";
    EXPECT_FALSE(ModelBase::fromString("", word));
    EXPECT_EQ(word, "kept");

    // Text that does not parse leaves the date-time as it was; a valid ISO 8601 text is read and
    // prints back in the same form.
    utility::datetime when = utility::datetime::from_string("2024-01-02T03:04:05Z", utility::datetime::ISO_8601);
    const utility::datetime before = when;
    EXPECT_FALSE(ModelBase::fromString("garbage", when));
    EXPECT_EQ(when, before);
    EXPECT_TRUE(ModelBase::fromString("2025-06-07T08:09:10Z", when));
    EXPECT_EQ(ModelBase::toString(when), "2025-06-07T08:09:10Z");

    // The text "null" reads as failure, while malformed JSON throws rather than returning false.
    web::json::value value;
    EXPECT_FALSE(ModelBase::fromString("null", value));
    EXPECT_THROW(ModelBase::fromString("{", value), web::json::json_exception);
}

// Booleans print as 1 and 0. Floating values print with six significant digits and switch to
// exponent form beyond that (1234567 gives 1.23457e+06, 0.00001 gives 1e-05). A null part prints
// as empty text.
TEST(ToString, WritesTheTextForms)
{
    EXPECT_EQ(ModelBase::toString(true), "1");
    EXPECT_EQ(ModelBase::toString(false), "0");
    EXPECT_EQ(ModelBase::toString(0.1f), "0.1");
    EXPECT_EQ(ModelBase::toString(123456.0), "123456");
    EXPECT_EQ(ModelBase::toString(1234567.0), "1.23457e+06");
    EXPECT_EQ(ModelBase::toString(0.00001), "1e-05");
    EXPECT_EQ(ModelBase::toString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ModelBase::toString(int32_t{-12}), "-12");
    EXPECT_EQ(ModelBase::toString(json(R"({"a":[1,"b"]})")), R"({"a":[1,"b"]})");
    EXPECT_EQ(ModelBase::toString(partHolding("abc")), "abc");
    EXPECT_EQ(ModelBase::toString(std::shared_ptr<HttpContent>()), "");
}

// String literals must reach the text overloads rather than converting to bool; a null char
// pointer throws invalid_argument in all three converters.
TEST(StringLiterals, ConvertAsTextNotAsBoolean)
{
    EXPECT_EQ(ModelBase::toJson("abc"), web::json::value::string("abc"));
    EXPECT_EQ(ModelBase::toString("abc"), "abc");
    const auto part = ModelBase::toHttpContent("field", "abc", "");
    EXPECT_EQ(ModelBase::toString(part), "abc");

    const char* null = nullptr;
    EXPECT_THROW(ModelBase::toString(null), std::invalid_argument);
    EXPECT_THROW(ModelBase::toJson(null), std::invalid_argument);
    EXPECT_THROW(ModelBase::toHttpContent("field", null, ""), std::invalid_argument);
}

TEST(DateTimeFromJson, ReadsStringsGivesNullAsEmptyAndRaisesForOtherTypes)
{
    enum class Outcome
    {
        Read,
        Empty,
        Raises
    };
    struct Case
    {
        const char* name;
        const char* json;
        Outcome outcome;
    };
    // A parseable string is read. An unparsable, out-of-range or empty string, or null, returns
    // false and leaves the date-time uninitialised. Any other JSON type throws and leaves the
    // earlier value.
    const Case cases[] = {
        {"valid ISO 8601 string", R"("2024-01-02T03:04:05Z")", Outcome::Read},
        {"unparsable string", R"("garbage")", Outcome::Empty},
        {"out-of-range fields", R"("2024-13-45T99:99:99Z")", Outcome::Empty},
        {"empty string", R"("")", Outcome::Empty},
        {"null", "null", Outcome::Empty},
        {"number", "7", Outcome::Raises},
        {"boolean", "true", Outcome::Raises},
        {"object", R"({"at":"2024-01-02T03:04:05Z"})", Outcome::Raises},
        {"array", R"(["2024-01-02T03:04:05Z"])", Outcome::Raises},
    };
    const utility::datetime earlier =
        utility::datetime::from_string("2001-02-03T04:05:06Z", utility::datetime::ISO_8601);
    for (const Case& sample : cases)
    {
        SCOPED_TRACE(sample.name);
        // Each case starts from the same initialised value, so a cleared date-time can be told
        // apart from an untouched one.
        utility::datetime when = earlier;
        switch (sample.outcome)
        {
        case Outcome::Read:
            EXPECT_TRUE(ModelBase::fromJson(json(sample.json), when));
            EXPECT_EQ(ModelBase::toJson(when), json(sample.json));
            break;
        case Outcome::Empty:
            EXPECT_FALSE(ModelBase::fromJson(json(sample.json), when));
            EXPECT_FALSE(when.is_initialized());
            break;
        case Outcome::Raises:
            EXPECT_THROW(ModelBase::fromJson(json(sample.json), when), web::json::json_exception);
            EXPECT_EQ(when, earlier);
            break;
        }
    }
}

TEST(ScalarFromJson, KeepsTheFallbackForTheWrongType)
{
    // A wrong type still overwrites the target with its fallback: a boolean read from 1 becomes
    // false, and a string read from 5 becomes empty.
    bool flag = true;
    EXPECT_FALSE(ModelBase::fromJson(json("1"), flag));
    EXPECT_FALSE(flag);
    std::string text = "kept";
    EXPECT_FALSE(ModelBase::fromJson(json("5"), text));
    EXPECT_EQ(text, "");
    // A json::value target accepts any value except null, which reads as failure.
    web::json::value copy;
    EXPECT_FALSE(ModelBase::fromJson(web::json::value::null(), copy));
    EXPECT_TRUE(ModelBase::fromJson(json("[1]"), copy));
    EXPECT_EQ(copy, json("[1]"));
}

TEST(Parts, CarryTheTextFormOfAValue)
{
    // A scalar's part holds its text form as form-data, with no content type and no file name, and
    // reads back through the text converters.
    const auto part = ModelBase::toHttpContent("count", int64_t{-5}, "");
    EXPECT_EQ(part->getName(), "count");
    EXPECT_EQ(part->getContentDisposition(), "form-data");
    EXPECT_EQ(part->getContentType(), "");
    EXPECT_EQ(part->getFileName(), "");
    int64_t count = 0;
    EXPECT_TRUE(ModelBase::fromHttpContent(part, count));
    EXPECT_EQ(count, -5);
    bool flag = true;
    EXPECT_TRUE(ModelBase::fromHttpContent(ModelBase::toHttpContent("flag", false, ""), flag));
    EXPECT_FALSE(flag);

    int32_t untouched = 3;
    // A null part fails and leaves the target as it was; text that is not a number fails too.
    EXPECT_FALSE(ModelBase::fromHttpContent(std::shared_ptr<HttpContent>(), untouched));
    EXPECT_EQ(untouched, 3);
    EXPECT_FALSE(ModelBase::fromHttpContent(partHolding("x"), untouched));

    utility::datetime when;
    EXPECT_FALSE(ModelBase::fromHttpContent(partHolding("not a date"), when));
    EXPECT_TRUE(ModelBase::fromHttpContent(partHolding("2024-01-02T03:04:05Z"), when));
}

TEST(Parts, CopyAnotherPartUnderANewNameOrStayBlank)
{
    // The copy takes the new name but keeps the content type, the file name and the very same data
    // stream object.
    const auto source = ModelBase::toHttpContent("old", std::string("data"), "text/plain");
    source->setFileName("file.txt");
    const auto copy = ModelBase::toHttpContent("new", source);
    EXPECT_EQ(copy->getName(), "new");
    EXPECT_EQ(copy->getContentType(), "text/plain");
    EXPECT_EQ(copy->getFileName(), "file.txt");
    EXPECT_EQ(copy->getData(), source->getData());

    // A null source gives a blank part with null data, which encodes to empty Base64 and to an
    // empty InputStream member in JSON.
    const auto blank = ModelBase::toHttpContent("ignored", std::shared_ptr<HttpContent>());
    EXPECT_EQ(blank->getName(), "");
    EXPECT_EQ(blank->getContentDisposition(), "");
    EXPECT_EQ(blank->getData(), nullptr);
    EXPECT_EQ(ModelBase::toBase64(blank->getData()), "");
    EXPECT_EQ(ModelBase::toJson(blank)["InputStream"], web::json::value::string(""));
}

TEST(PartJson, RoundTripsAttributesAndDataThroughBase64)
{
    const auto source = ModelBase::toHttpContent("name", std::string("\x01\xff payload"), "application/octet-stream");
    source->setFileName("blob.bin");
    // The part's JSON carries its data as Base64 under InputStream; reading back restores
    // disposition, type, file name and bytes.
    const web::json::value written = ModelBase::toJson(source);
    EXPECT_EQ(written.at("InputStream").as_string(), ModelBase::toBase64(std::string("\x01\xff payload")));

    auto target = std::make_shared<HttpContent>();
    EXPECT_TRUE(ModelBase::fromJson(written, target));
    EXPECT_EQ(target->getContentDisposition(), "form-data");
    EXPECT_EQ(target->getContentType(), "application/octet-stream");
    EXPECT_EQ(target->getFileName(), "blob.bin");
    EXPECT_EQ(ModelBase::toString(target), "\x01\xff payload");

    // A null target pointer is not allocated: the read returns false and it stays null, and
    // writing a null part gives JSON null.
    std::shared_ptr<HttpContent> none;
    EXPECT_FALSE(ModelBase::fromJson(written, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ModelBase::toJson(none), web::json::value::null());
}

TEST(PartJson, StoresLaterMembersEmptyAfterAWrongType)
{
    auto target = std::make_shared<HttpContent>();
    target->setFileName("kept-when-absent");
    // ContentDisposition has the wrong type, and the valid keys after it are still stored empty.
    // FileName, absent from the document, keeps its earlier value.
    const bool ok = ModelBase::fromJson(
        json(R"({"ContentDisposition": 5, "ContentType": "text/plain", "InputStream": "QQ=="})"), target);
    EXPECT_FALSE(ok);
    EXPECT_EQ(target->getContentDisposition(), "");
    EXPECT_EQ(target->getContentType(), "");
    EXPECT_EQ(target->getFileName(), "kept-when-absent");
    EXPECT_EQ(ModelBase::toString(target), "");
}

TEST(PartJson, RejectsMalformedBase64Data)
{
    auto target = std::make_shared<HttpContent>();
    // Malformed Base64 in InputStream throws json_exception rather than returning false.
    EXPECT_THROW(ModelBase::fromJson(json(R"({"InputStream": "QQ=x"})"), target), web::json::json_exception);
}

} // namespace
