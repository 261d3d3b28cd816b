/*
 * Table-driven tests of LaunchUrl::Parse: each case gives a link, whether it is accepted, and the
 * token, jwt and api it must yield. The single parameterized test seeds all three outputs with
 * sentinel values, so a refused link is shown to leave every output untouched, and an accepted
 * link without an api keeps the api sentinel. Two plain tests follow: a raw line break in the link
 * must not survive into the jwt, and WithoutCredentials must cut the query off.
 */
#include "LaunchUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct LaunchUrlCase {
    const char* name;
    const char* url;
    bool accepted;
    std::string token;
    std::string jwt;
    std::optional<std::string> api;  // nullopt: the api output stays untouched
};

// In these expectations the jwt runs on past later parameters, stops before "&api=" or a fragment,
// and the api takes the rest of the query; a case with accepted false leaves its expected strings
// empty, as they are never compared.
const LaunchUrlCase CASES[] = {
    {"plain", "vantorel-signer://sign?token=abc&jwt=xyz", true, "abc", "xyz", std::nullopt},
    {"any_separator", "vantorel-signer://sign?token=abc;jwt=xyz", true, "abc", "xyz", std::nullopt},
    {"later_parameters_join_the_jwt", "vantorel-signer://sign?token=abc&jwt=xyz&lang=en", true, "abc", "xyz&lang=en",
     std::nullopt},
    {"token_keeps_escapes", "vantorel-signer://sign?token=a%2Fb&jwt=xyz", true, "a%2Fb", "xyz", std::nullopt},
    {"api_is_decoded", "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2Fhost.example%3A8443", true, "abc",
     "xyz", std::string("https://host.example:8443")},
    {"api_takes_the_rest", "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2Fh&x=1", true, "abc", "xyz",
     std::string("https://h&x=1")},
    {"text_before_token_is_ignored", "vantorel-signer://sign?lang=en&token=abc&jwt=xyz", true, "abc", "xyz",
     std::nullopt},
    {"host_and_path_play_no_part", "vantorel-signer:?token=abc&jwt=xyz", true, "abc", "xyz", std::nullopt},
    {"empty_token", "vantorel-signer://sign?token=&jwt=xyz", true, "", "xyz", std::nullopt},
    {"fragment_is_not_query", "vantorel-signer://sign?token=abc&jwt=xyz#frag", true, "abc", "xyz", std::nullopt},
    {"no_separator_is_malformed", "vantorel-signer://sign?token=jwt=x", false, "", "", std::nullopt},
    {"scheme_case_counts", "Vantorel-Signer://sign?token=abc&jwt=xyz", false, "", "", std::nullopt},
    {"other_scheme", "https://sign.example/?token=abc&jwt=xyz", false, "", "", std::nullopt},
    {"no_query", "vantorel-signer://sign", false, "", "", std::nullopt},
    {"no_scheme", "token=abc&jwt=xyz", false, "", "", std::nullopt},
    {"jwt_without_token", "vantorel-signer://sign?jwt=xyz", false, "", "", std::nullopt},
    {"token_without_jwt", "vantorel-signer://sign?token=abc", false, "", "", std::nullopt},
    {"jwt_before_token", "vantorel-signer://sign?jwt=xyz&token=abc", false, "", "", std::nullopt},
    {"empty_text", "", false, "", "", std::nullopt},
    {"empty_api_names_none", "vantorel-signer://sign?token=abc&jwt=xyz&api=", true, "abc", "xyz", std::string()},
    {"api_in_utf8_is_decoded", "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2Fh%C3%A9.example", true,
     "abc", "xyz", std::string("https://h\xC3\xA9.example")},
    {"api_that_does_not_decode", "vantorel-signer://sign?token=abc&jwt=xyz&api=%C0%AF", false, "", "", std::nullopt},
    {"api_decoding_to_a_surrogate", "vantorel-signer://sign?token=abc&jwt=xyz&api=%ED%A0%80", false, "", "",
     std::nullopt},
    {"surrogate_in_the_token", "vantorel-signer://sign?token=a\xED\xA0\x80&jwt=xyz", false, "", "", std::nullopt},
    {"cesu_pair_in_the_jwt", "vantorel-signer://sign?token=abc&jwt=x\xED\xA0\xBD\xED\xB8\x80", false, "", "",
     std::nullopt},
};

// Bytes outside printable ASCII as \xNN: some links hold bytes that are no UTF-8, which would make
// the test log binary to the tools that read it.
void PrintTo(const LaunchUrlCase& c, std::ostream* os)
{
    // Only the link is printed; the case name already labels the test through the generator below.
    // Example: byte 0xC3 gives value >> 4 = 12 and value & 0xF = 3, printed as "\xc3".
    for (const char* byte = c.url; *byte != '\0'; ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        // 0x7F is left out of the range, so it is escaped along with the bytes below 0x20.
        if (value >= 0x20 && value < 0x7F) {
            *os << *byte;
        } else {
            static const char HEX[] = "0123456789abcdef";
            *os << "\\x" << HEX[value >> 4] << HEX[value & 0xF];
        }
    }
}

class LaunchUrlTable : public ::testing::TestWithParam<LaunchUrlCase> {};

TEST_P(LaunchUrlTable, ParsesOrRefusesWithoutTouchingOutputs)
{
    const LaunchUrlCase& c = GetParam();
    // Sentinels that no case expects, so an output written by a refused parse shows up as a
    // mismatch.
    std::string token = "before-token", jwt = "before-jwt", api = "before-api";
    EXPECT_EQ(c.accepted, LaunchUrl::Parse(wxString::FromUTF8(c.url), token, jwt, api));
    if (!c.accepted) {
        EXPECT_EQ("before-token", token);
        EXPECT_EQ("before-jwt", jwt);
        EXPECT_EQ("before-api", api);
        return;
    }
    EXPECT_EQ(c.token, token);
    EXPECT_EQ(c.jwt, jwt);
    // nullopt expects the sentinel unchanged; an empty string, as in empty_api_names_none, expects
    // api to be set to empty.
    EXPECT_EQ(c.api.value_or("before-api"), api);
}

// Each case's name becomes the test's suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LaunchUrlTable, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LaunchUrlCase>& caseInfo) { return caseInfo.param.name; });

TEST(LaunchUrl, RawLineBreakCannotReachAHeader)
{
    std::string token, jwt, api;
    // The link carries a raw CR LF inside the jwt; it is still accepted.
    ASSERT_TRUE(LaunchUrl::Parse("vantorel-signer://sign?token=abc&jwt=x\r\nX-Injected: 1", token, jwt, api));
    // Passes whether the break is dropped or escaped, as long as neither byte remains.
    EXPECT_EQ(std::string::npos, jwt.find_first_of("\r\n"));
}

TEST(LaunchUrl, LoggableFormDropsTheCredentials)
{
    // Scheme, host and path stay; everything from the question mark on goes.
    EXPECT_EQ("vantorel-signer://sign", LaunchUrl::WithoutCredentials("vantorel-signer://sign?token=abc&jwt=secret"));
}

}  // namespace
