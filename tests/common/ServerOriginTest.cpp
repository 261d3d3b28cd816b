/*
 * Table-driven checks of ServerOrigin's URL rules: which server URLs are acceptable, which link
 * targets match a configured list of trusted origins, and when two URLs share an origin. Each
 * table feeds a parameterised suite whose case names come from the row's name field, so a failure
 * is reported under that name, while PrintTo shows the row's URL in the failure text. The last
 * plain tests fix how text with no origin compares and which host a message shows.
 */
#include "ServerOrigin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One row of a table: name becomes the gtest case suffix, so it must be a valid identifier and
// unique within its table; acceptable is the expected boolean result for url.
struct UrlCase {
    const char* name;
    const char* url;
    bool acceptable;
};

// Lets gtest print a failing parameter as its URL instead of a byte dump of the struct.
void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.url;
}

// Expected results of IsAcceptableServerUrl: https with a host is accepted, and http only to a
// dotted 127 address or localhost. User information, query, fragment, a bad port, another scheme,
// an upper-case scheme, an IPv6 literal and a host that merely begins with a loopback address are
// refused.
const UrlCase SERVER_URLS[] = {
    {"https_host", "https://orchestrator.example", true},
    {"https_host_port_path", "https://orchestrator.example:8443/base", true},
    {"http_remote_host", "http://orchestrator.example", false},
    {"http_loopback_ipv4", "http://127.0.0.1:8080", true},
    {"http_loopback_range", "http://127.10.20.30", true},
    {"http_localhost", "http://localhost:8080", true},
    {"ipv6_literal_is_not_parsed", "http://[::1]:8080", false},
    {"http_octal_lookalike", "http://0127.0.0.1", false},
    {"http_loopback_prefix_of_other_host", "http://127.0.0.1.evil.example", false},
    {"bare_http", "http:", false},
    {"bare_https", "https:", false},
    {"https_without_host", "https:///path", false},
    {"ftp", "ftp://orchestrator.example", false},
    {"upper_case_scheme", "HTTPS://orchestrator.example", false},
    {"user_information", "https://user@orchestrator.example", false},
    {"query", "https://orchestrator.example/?x=1", false},
    {"fragment", "https://orchestrator.example/#x", false},
    {"port_out_of_range", "https://orchestrator.example:70000", false},
    {"port_not_a_number", "https://orchestrator.example:http", false},
    {"empty", "", false},
};

class ServerUrlTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ServerUrlTable, AcceptsHttpsAndLoopbackHttpOnly)
{
    EXPECT_EQ(GetParam().acceptable, ServerOrigin::IsAcceptableServerUrl(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerUrlTable, ::testing::ValuesIn(SERVER_URLS),
                         [](const ::testing::TestParamInfo<UrlCase>& testCase) { return testCase.param.name; });

// The origins the LINK_APIS rows are checked against: one https origin on the default port and one
// loopback http origin on port 8080.
const std::vector<std::string> TRUSTED = {"https://orchestrator.example", "http://127.0.0.1:8080"};

// A link is trusted only if its scheme, host and port equal one entry of TRUSTED. Host case and an
// explicit :443 do not matter, but another port, scheme or host does, and localhost does not stand
// in for 127.0.0.1. The rows that hide the trusted name in user information, a longer host or a
// fragment show that matching goes by the parsed host, not by text.
const UrlCase LINK_APIS[] = {
    {"same_origin", "https://orchestrator.example", true},
    {"same_origin_with_path", "https://orchestrator.example/api", true},
    {"explicit_default_port", "https://orchestrator.example:443", true},
    {"host_case_differs", "https://Orchestrator.Example", true},
    {"loopback_same_port", "http://127.0.0.1:8080", true},
    {"other_host", "https://evil.example", false},
    {"other_port", "https://orchestrator.example:8443", false},
    {"other_scheme", "http://orchestrator.example", false},
    {"trusted_name_as_user", "https://orchestrator.example@evil.example", false},
    {"trusted_name_as_prefix", "https://orchestrator.example.evil.example", false},
    {"trusted_name_in_fragment", "https://evil.example#@orchestrator.example", false},
    {"loopback_other_port", "http://127.0.0.1:9090", false},
    {"localhost_is_another_origin", "http://localhost:8080", false},
};

class LinkApiTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(LinkApiTable, TrustsOnlyTheConfiguredOrigins)
{
    EXPECT_EQ(GetParam().acceptable, ServerOrigin::IsTrusted(GetParam().url, TRUSTED));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkApiTable, ::testing::ValuesIn(LINK_APIS),
                         [](const ::testing::TestParamInfo<UrlCase>& testCase) { return testCase.param.name; });

// The facade keeps the session cookie while the base URL stays on one origin.
const UrlCase SAME_ORIGIN_AS_TRUSTED_HTTPS[] = {
    {"identical", "https://orchestrator.example", true},
    {"trailing_slash_and_path", "https://orchestrator.example/api/", true},
    {"explicit_default_port", "https://orchestrator.example:443", true},
    {"scheme_and_host_case_differ", "HTTPS://Orchestrator.Example", true},
    {"user_information_is_no_part_of_it", "https://user@orchestrator.example", true},
    {"other_port", "https://orchestrator.example:8443", false},
    {"other_scheme", "http://orchestrator.example", false},
    {"other_host", "https://orchestrator.example.evil.example", false},
    {"not_a_url", "orchestrator.example", false},
};

class SameOriginTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SameOriginTable, ComparesSchemeHostAndPortOnly)
{
    // Each row is checked in both argument orders, so SameOrigin must be symmetric; user
    // information and an upper-case scheme pass here although IsAcceptableServerUrl refuses them.
    EXPECT_EQ(GetParam().acceptable, ServerOrigin::SameOrigin("https://orchestrator.example", GetParam().url));
    EXPECT_EQ(GetParam().acceptable, ServerOrigin::SameOrigin(GetParam().url, "https://orchestrator.example"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SameOriginTable, ::testing::ValuesIn(SAME_ORIGIN_AS_TRUSTED_HTTPS),
                         [](const ::testing::TestParamInfo<UrlCase>& testCase) { return testCase.param.name; });

// Text that yields no origin equals only the identical text, and an ftp URL is treated as such
// text, so host case matters there; Of gives a result that tests false for a URL with a space in
// its path.
TEST(ServerOrigin, TextWithoutAnOriginMatchesOnlyItself)
{
    EXPECT_TRUE(ServerOrigin::SameOrigin("not a url", "not a url"));
    EXPECT_FALSE(ServerOrigin::SameOrigin("not a url", "not a url/"));
    EXPECT_FALSE(ServerOrigin::SameOrigin("ftp://orchestrator.example", "ftp://Orchestrator.example"));
    EXPECT_FALSE(ServerOrigin::Of("https://orchestrator.example/a path"));
}

TEST(ServerOrigin, MessagesNameTheHost)
{
    // HostForMessage drops scheme, port and path, and gives back text it cannot parse unchanged.
    EXPECT_EQ("evil.example", ServerOrigin::HostForMessage("https://evil.example:8443/x"));
    EXPECT_EQ("not a url", ServerOrigin::HostForMessage("not a url"));
}

}  // namespace
