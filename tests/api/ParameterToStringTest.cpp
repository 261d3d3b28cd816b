// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "api/ApiClient.h"

#include <cstdint>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

using orchestrator::api::ApiClient;

namespace {

// A locale that writes numbers the German way: "," as decimal point, "." between groups.
class GermanNumbers : public std::numpunct<char>
{
protected:
    // The overrides make ',' the decimal point and '.' the group separator, and "\3" groups digits
    // in threes. A stream using this facet would write 1234567.5 as "1.234.567,5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Swaps the process-wide locale for one scope. std::locale::global returns the locale it replaces,
// and the destructor puts that one back. Later tests then see the classic locale again, even when
// an expectation in the scope fails.
class GlobalLocaleGuard
{
public:
    explicit GlobalLocaleGuard(const std::locale& locale)
        : m_previous(std::locale::global(locale))
    {
    }
    ~GlobalLocaleGuard() { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

} // namespace

TEST(ParameterToString, Text)
{
    EXPECT_EQ(ApiClient::parameterToString(std::string("a b&c")), "a b&c");
    // An empty string must give an empty result, not a failure.
    EXPECT_EQ(ApiClient::parameterToString(std::string()), "");
}

TEST(ParameterToString, StringLiteralStaysText)
{
    // A string literal is a const char*. It must come back as its text, not as a pointer value or
    // a bool.
    EXPECT_EQ(ApiClient::parameterToString("signer"), "signer");
    const char* empty = "";
    EXPECT_EQ(ApiClient::parameterToString(empty), "");
    const char* null = nullptr;
    // A null pointer must be refused with std::invalid_argument rather than read.
    EXPECT_THROW(ApiClient::parameterToString(null), std::invalid_argument);
}

TEST(ParameterToString, Integers)
{
    EXPECT_EQ(ApiClient::parameterToString(int32_t{0}), "0");
    EXPECT_EQ(ApiClient::parameterToString(int32_t{-42}), "-42");
    // The minimum values have no positive counterpart in their own type, so they check that the
    // sign is written without overflowing.
    EXPECT_EQ(ApiClient::parameterToString(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(ApiClient::parameterToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ApiClient::parameterToString(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

TEST(ParameterToString, FloatsInFixedNotation)
{
    // Floats are written with 6 fraction digits and doubles with 15. No exponent is used, so 1e20
    // is written out as 21 integer digits.
    EXPECT_EQ(ApiClient::parameterToString(1.5f), "1.500000");
    EXPECT_EQ(ApiClient::parameterToString(2.0f), "2.000000");
    EXPECT_EQ(ApiClient::parameterToString(0.1), "0.100000000000000");
    EXPECT_EQ(ApiClient::parameterToString(1e20), "100000000000000000000.000000000000000");
    EXPECT_EQ(ApiClient::parameterToString(-2.5), "-2.500000000000000");
}

TEST(ParameterToString, NumbersIgnoreTheUsersLocale)
{
    // The locale takes over the facet allocated with new, so nothing here deletes it. The expected
    // texts have no grouping and use '.' as the decimal point even under this global locale.
    const GlobalLocaleGuard german(std::locale(std::locale::classic(), new GermanNumbers));
    EXPECT_EQ(ApiClient::parameterToString(1234567.5), "1234567.500000000000000");
    EXPECT_EQ(ApiClient::parameterToString(1234.5f), "1234.500000");
    EXPECT_EQ(ApiClient::parameterToString(int64_t{1234567}), "1234567");
    EXPECT_EQ(ApiClient::parameterToString(int32_t{-1234567}), "-1234567");
}

TEST(ParameterToString, DateTimeInIso8601)
{
    // The parsed moment must be written back in the same ISO 8601 form, with its "Z" suffix.
    const auto moment = utility::datetime::from_string("2024-03-01T12:34:56Z", utility::datetime::ISO_8601);
    EXPECT_EQ(ApiClient::parameterToString(moment), "2024-03-01T12:34:56Z");
}
