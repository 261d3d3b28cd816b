/*
 * Checks the HTTP request that callApi builds, read back from the fixture's server. It covers how
 * query parameters are percent-encoded, ordered and appended to the path and any base-URL prefix.
 * It shows how the User-Agent and header parameters arrive, and how the body is chosen from a JSON
 * body, form parameters or file parts by the content type. Each test awaits the task first, so the
 * request is recorded before onlyRequest() reads it. The last test shows a 404 answer handed back
 * as a normal response.
 */
#include "StandinClientTest.h"

#include "model/HttpContent.h"
#include "model/JsonBody.h"

#include <sstream>
#include <string>

using orchestrator::model::HttpContent;
using orchestrator::model::JsonBody;
using vantorel::testing::RecordedRequest;

// target is the exact request-target expected on the wire, path and query together.
struct QueryCase
{
    const char* title;
    std::string path;
    std::map<std::string, std::string> query;
    std::string target;
};

std::ostream& operator<<(std::ostream& out, const QueryCase& queryCase)
{
    return out << queryCase.title;
}

class CallApiQuery : public StandinClientTest, public testing::WithParamInterface<QueryCase>
{
};

TEST_P(CallApiQuery, TargetIsEncodedAndOrdered)
{
    send(GetParam().path, "GET", GetParam().query).get();
    EXPECT_EQ(onlyRequest().target, GetParam().target);
}

// Spaces become %20, not +; &, +, ;, =, % and # are escaped; non-ASCII goes byte by byte in
// upper-case hex; names come out in byte order, so "B" (0x42) precedes "a" (0x61); and an existing
// query is extended with &.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallApiQuery,
    testing::Values(
        QueryCase{"no query, no question mark", "/api/update", {}, "/api/update"},
        QueryCase{"plain values",
                  "/api/update",
                  {{"version", "1.4.1"}, {"appId", "signer"}},
                  "/api/update?appId=signer&version=1.4.1"},
        QueryCase{"reserved bytes", "/q", {{"v", "a b&c+d;e=f%g#h"}}, "/q?v=a%20b%26c%2Bd%3Be%3Df%25g%23h"},
        QueryCase{"characters kept", "/q", {{"v", "!$'()*,-./:?@_~AZaz09"}}, "/q?v=!$'()*,-./:?@_~AZaz09"},
        QueryCase{"non-ASCII bytes", "/q", {{"n\xC3\xA4me", "\xE2\x82\xAC"}}, "/q?n%C3%A4me=%E2%82%AC"},
        QueryCase{"names in ascending byte order", "/q", {{"b", "2"}, {"a", "1"}, {"B", "0"}}, "/q?B=0&a=1&b=2"},
        QueryCase{"appended to a query of the path", "/q?x=1", {{"y", "2"}}, "/q?x=1&y=2"}));

// The base URL's own path stays in front of the operation path.
TEST_F(StandinClientTest, PathPrefixOfTheBaseUrlIsKept)
{
    configuration->setBaseUrl(server.baseUrl() + "/prefix");
    send("/api/update", "GET", {{"appId", "signer"}}).get();
    EXPECT_EQ(onlyRequest().target, "/prefix/api/update?appId=signer");
}

// With no User-Agent header given, the configured one is added exactly once.
TEST_F(StandinClientTest, UserAgentIsAddedOnceWhenAbsent)
{
    send("/q", "GET").get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.headerCount("User-Agent"), 1u);
    EXPECT_EQ(request.header("User-Agent"), "Vantorel-Test/1.4.1");
}

// The lookup for an existing User-Agent ignores letter case, so the caller's value wins and no
// second header is added.
TEST_F(StandinClientTest, UserAgentHeaderInAnotherCaseCountsAsPresent)
{
    send("/q", "GET", {}, nullptr, {{"user-agent", "Caller/2"}}).get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.headerCount("User-Agent"), 1u);
    EXPECT_EQ(request.header("User-Agent"), "Caller/2");
}

// An empty configured user agent still yields the header, only with an empty value.
TEST_F(StandinClientTest, EmptyUserAgentIsStillSent)
{
    configuration->setUserAgent("");
    send("/q", "GET").get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.headerCount("User-Agent"), 1u);
    EXPECT_EQ(request.header("User-Agent"), "");
}

TEST_F(StandinClientTest, HeaderParametersArriveWithTheirValues)
{
    send("/q", "GET", {}, nullptr,
         {{"Accept", "application/json"}, {"Authorization", "Bearer abc.def"}, {"Cookie", "SESSION=1"}})
        .get();
    const RecordedRequest request = onlyRequest();
    for (const char* name : {"Accept", "Authorization", "Cookie"})
    {
        EXPECT_EQ(request.headerCount(name), 1u) << name;
    }
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer abc.def");
    EXPECT_EQ(request.header("Cookie"), "SESSION=1");
}

// Map order puts "X-Trace" before "x-trace", so the joined value reads "1, 2".
TEST_F(StandinClientTest, HeaderNamesDifferingInCaseAreJoinedIntoOneHeader)
{
    send("/q", "GET", {}, nullptr, {{"X-Trace", "1"}, {"x-trace", "2"}}).get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.headerCount("X-Trace"), 1u);
    EXPECT_EQ(request.header("X-Trace"), "1, 2");
}

TEST_F(StandinClientTest, PostWithoutBodySendsNoBytes)
{
    send("/q", "POST").get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "");
    // With no body, no Content-Type header is sent at all.
    EXPECT_FALSE(request.hasHeader("Content-Type"));
}

TEST_F(StandinClientTest, JsonBodyIsSentWithItsLengthAndTheGivenContentType)
{
    web::json::value resource = web::json::value::object();
    resource["signature"] = web::json::value::string("MEUCIQ==");
    send("/api/v1/signature-sessions/t/signature", "POST", {}, std::make_shared<JsonBody>(resource), {}, {}, {},
         "application/json")
        .get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.body, "{\"signature\":\"MEUCIQ==\"}");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // A Content-Length equal to the body size shows the body goes out in one piece, not chunked.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
}

TEST_F(StandinClientTest, FormParametersWithJsonContentTypeBecomeAJsonObject)
{
    // Only the exact type "application/json" turns form parameters into a JSON object, with keys
    // in map order a, b.
    send("/q", "POST", {}, nullptr, {}, {{"b", "x y"}, {"a", "1"}}, {}, "application/json").get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.body, "{\"a\":\"1\",\"b\":\"x y\"}");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
}

TEST_F(StandinClientTest, FormParametersWithAnyOtherContentTypeAreUrlEncoded)
{
    // A charset parameter is enough to fall back to URL encoding, and the Content-Type is then
    // replaced by application/x-www-form-urlencoded.
    send("/q", "POST", {}, nullptr, {}, {{"b", "x y&z"}, {"a", "1+\xC3\xA4"}}, {}, "application/json; charset=utf-8")
        .get();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.body, "a=1%2B%C3%A4&b=x%20y%26z");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(StandinClientTest, FileParametersAreSentAsMultipartWithFormFieldsFirst)
{
    auto file = std::make_shared<HttpContent>();
    file->setContentDisposition("form-data");
    file->setFileName("a.bin");
    file->setContentType("application/octet-stream");
    // NUL, CR LF and 0xFF in the data check that binary bytes pass through the framing unchanged.
    file->setData(std::make_shared<std::istringstream>(std::string("\x00\r\n\xFF", 4)));
    send("/q", "POST", {}, nullptr, {}, {{"note", "hi"}}, {{"upload", file}}, "multipart/form-data").get();

    const RecordedRequest request = onlyRequest();
    const std::string prefix = "multipart/form-data; boundary=";
    const std::string contentType = request.header("Content-Type");
    ASSERT_EQ(contentType.compare(0, prefix.size(), prefix), 0) << contentType;
    const std::string boundary = contentType.substr(prefix.size());
    // 36 characters is the length of the UUID-form boundary that MultipartFormData makes by
    // default.
    EXPECT_EQ(boundary.size(), 36u);
    // Form fields come before file parts, and the body opens with CRLF before the first delimiter.
    EXPECT_EQ(request.body, "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi" +
                                "\r\n--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"a.bin\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                std::string("\x00\r\n\xFF", 4) + "\r\n--" + boundary + "--\r\n");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
}

TEST_F(StandinClientTest, AnswerStatusIsLeftToTheCaller)
{
    server.script("GET", "/missing", {{404, "", {{"Content-Type", "application/json"}}, "{\"e\":1}"}});
    const web::http::http_response response = send("/missing", "GET").get();
    EXPECT_EQ(response.status_code(), 404);
    // A 404 answer comes back as an ordinary response here, with its body still readable.
    EXPECT_EQ(response.extract_utf8string(true).get(), "{\"e\":1}");
}
