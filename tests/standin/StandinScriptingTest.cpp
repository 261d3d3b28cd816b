#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>

#include "StandinOrchestrator.h"

namespace vantorel::testing {
namespace {

using web::http::http_request;
using web::http::http_response;
using web::http::methods;
using web::http::client::http_client;
using web::http::client::http_client_config;

// Returns an empty string when the response lacks the header, so tests can compare without a
// separate presence check.
std::string headerOf(const http_response& response, const std::string& name)
{
    const auto& headers = response.headers();
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// Each call makes a new client. A body is attached only when it is non-empty, so an empty body
// means a request with no content at all.
http_response send(const std::string& baseUrl, const web::http::method& method, const std::string& target,
                   const std::string& body = {})
{
    http_client client(baseUrl);
    http_request request(method);
    request.set_request_uri(target);
    if (!body.empty()) {
        request.set_body(body, "application/json");
    }
    return client.request(request).get();
}

TEST(StandinScripting, ScriptedAnswerArrivesAsWrittenAndTheRequestIsRecordedAsSent)
{
    StandinOrchestrator standin;
    // The script names the path with its percent-encoding intact. The request adds a query string
    // and still matches it.
    standin.script("POST", "/api/v1/things/a%20b",
                   {{418,
                     "Teapot Time",
                     {{"Content-Type", "text/plain; charset=utf-8"}, {"Set-Cookie", "SESSION=abc; Path=/; Secure"}},
                     "short and stout",
                     0,
                     false}});

    http_client client(standin.baseUrl());
    http_request request(methods::POST);
    request.set_request_uri("/api/v1/things/a%20b?z=1&a=%2F%20x");
    // The double space checks that header values are recorded without folding whitespace.
    request.headers().add("X-Probe", "value with  two spaces");
    request.set_body(std::string("{\"data\":\"QQ==\"}"), "application/json");
    const auto response = client.request(request).get();

    EXPECT_EQ(response.status_code(), 418);
    EXPECT_EQ(response.reason_phrase(), "Teapot Time");
    EXPECT_EQ(headerOf(response, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(headerOf(response, "Set-Cookie"), "SESSION=abc; Path=/; Secure");
    EXPECT_EQ(response.extract_string(true).get(), "short and stout");

    const auto recorded = standin.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    // The recorded target keeps the query and every percent-escape exactly as sent.
    EXPECT_EQ(recorded[0].target, "/api/v1/things/a%20b?z=1&a=%2F%20x");
    // The header is looked up with a lower-case name yet found, so lookups on recorded requests
    // ignore case.
    EXPECT_EQ(recorded[0].header("x-probe"), "value with  two spaces");
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    // The body `{"data":"QQ=="}` is 15 bytes long.
    EXPECT_EQ(recorded[0].header("Content-Length"), "15");
    EXPECT_EQ(recorded[0].body, "{\"data\":\"QQ==\"}");
    EXPECT_FALSE(recorded[0].hasHeader("Authorization"));
}

TEST(StandinScripting, QueuedAnswersAreTakenInOrderAndTheLastOneStays)
{
    StandinOrchestrator standin;
    // Three answers are queued for one path. The fourth request finds the queue at its last entry
    // and gets that entry again.
    standin.script("GET", "/api/v1/signature-sessions/t/ready-for-signing",
                   {{404, "Not Found", {}, "{}", 0, false},
                    {404, "", {}, "{}", 0, false},
                    {200, "", {{"Content-Type", "application/json"}}, "{}", 0, false}});

    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        statuses.push_back(
            send(standin.baseUrl(), methods::GET, "/api/v1/signature-sessions/t/ready-for-signing?x=1").status_code());
    }

    EXPECT_EQ(statuses, (std::vector<int>{404, 404, 200, 200}));
}

TEST(StandinScripting, NoContentAnswerCarriesNoContentTypeAndNoBody)
{
    StandinOrchestrator standin;
    standin.script("POST", "/api/v1/signature-sessions/t/accept", {{204, "", {}, "", 0, false}});

    const auto response = send(standin.baseUrl(), methods::POST, "/api/v1/signature-sessions/t/accept");

    EXPECT_EQ(response.status_code(), 204);
    EXPECT_EQ(response.headers().find("Content-Type"), response.headers().end());
    EXPECT_EQ(response.extract_string(true).get(), "");
}

TEST(StandinScripting, PostWithoutBodyIsRecordedWithContentLengthZero)
{
    StandinOrchestrator standin;

    // `send` attaches no body here, so this is a body-less POST.
    send(standin.baseUrl(), methods::POST, "/api/v1/signature-sessions/t/accept");

    const auto recorded = standin.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].header("Content-Length"), "0");
    EXPECT_EQ(recorded[0].body, "");
}

TEST(StandinScripting, ChunkedRequestBodyIsRecordedWhole)
{
    StandinOrchestrator standin;
    // 5000 'A's inside an 11-character wrapper make a 5011-byte body.
    const std::string body = "{\"data\":\"" + std::string(5000, 'A') + "\"}";

    http_client client(standin.baseUrl());
    http_request request(methods::POST);
    request.set_request_uri("/api/v1/signature-sessions/t/upload-signature");
    request.set_body(concurrency::streams::bytestream::open_istream(body), "application/json");
    client.request(request).get();

    const auto recorded = standin.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(recorded[0].body, body);
}

TEST(StandinScripting, ManyRequestsOverOneClientAreAllAnswered)
{
    StandinOrchestrator standin;
    http_client client(standin.baseUrl());

    // `/api/update` answers 200 without any script. All 25 calls reuse one client, so its
    // connection serves repeated requests.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(client.request(methods::GET, "/api/update?appId=vaduru&version=1.4.1").get().status_code(), 200);
    }

    EXPECT_EQ(standin.requests().size(), 25u);
}

TEST(StandinScripting, DelayedAnswerRunsIntoTheClientTimeout)
{
    StandinOrchestrator standin;
    // A 4000 ms delay is longer than the 1 s client timeout set below. The request is still
    // recorded, so recording happens on arrival, before the delay.
    standin.script("GET", "/api/update", {{200, "", {{"Content-Type", "application/json"}}, "{}", 4000, false}});
    http_client_config config;
    config.set_timeout(std::chrono::seconds(1));
    http_client client(standin.baseUrl(), config);

    EXPECT_THROW(client.request(methods::GET, "/api/update").get(), web::http::http_exception);
    EXPECT_EQ(standin.requests().size(), 1u);
}

TEST(StandinScripting, DelayedAnswerStillArrivesWithinTheTimeout)
{
    StandinOrchestrator standin;
    // A 100 ms delay stays within the client's default timeout, so the answer arrives.
    standin.script("GET", "/api/update",
                   {{200, "", {{"Content-Type", "application/json"}}, "{\"url\":\"\"}", 100, false}});

    const auto response = send(standin.baseUrl(), methods::GET, "/api/update");

    EXPECT_EQ(response.status_code(), 200);
    EXPECT_EQ(response.extract_string(true).get(), "{\"url\":\"\"}");
}

TEST(StandinScripting, DroppedConnectionIsATransportFailure)
{
    StandinOrchestrator standin;
    // A default-constructed answer with only `drop` set closes the connection without replying.
    // The client sees an `http_exception`, yet the request counts as received.
    ScriptedResponse drop;
    drop.drop = true;
    standin.script("GET", "/api/update", {drop});

    EXPECT_THROW(send(standin.baseUrl(), methods::GET, "/api/update"), web::http::http_exception);
    EXPECT_EQ(standin.requests().size(), 1u);
}

TEST(StandinScripting, ResetForgetsScriptsAndRecordedRequests)
{
    StandinOrchestrator standin;
    standin.script("GET", "/api/update", {{500, "", {}, "", 0, false}});
    EXPECT_EQ(send(standin.baseUrl(), methods::GET, "/api/update").status_code(), 500);

    // After `reset`, both the script and the recorded requests are gone, and the default 200 for
    // `/api/update` returns.
    standin.reset();

    EXPECT_TRUE(standin.requests().empty());
    EXPECT_EQ(send(standin.baseUrl(), methods::GET, "/api/update").status_code(), 200);
    EXPECT_EQ(standin.requests().size(), 1u);
}

TEST(StandinScripting, UnknownRouteAnswersNotFound)
{
    StandinOrchestrator standin;

    EXPECT_EQ(send(standin.baseUrl(), methods::GET, "/api/v2/nothing").status_code(), 404);
    // A known path with an unscripted method (DEL) also gets 404, so routes depend on method and
    // path together.
    EXPECT_EQ(send(standin.baseUrl(), methods::DEL, "/api/update").status_code(), 404);
}

TEST(StandinScripting, CertificateForAnotherNameIsRefused)
{
    StandinOptions options;
    options.serverNames = {"localhost"};
    StandinOrchestrator standin(options);
    ASSERT_EQ(standin.baseUrl(), "https://localhost:" + std::to_string(standin.port()));

    EXPECT_THROW(send("https://127.0.0.1:" + std::to_string(standin.port()), methods::GET, "/api/update"),
                 web::http::http_exception);
    EXPECT_EQ(send(standin.baseUrl(), methods::GET, "/api/update").status_code(), 200);
    // Only the request made under the right name is recorded, so the refused connection left no
    // request behind.
    EXPECT_EQ(standin.requests().size(), 1u);
}

TEST(StandinScripting, TwoStandinsRunSideBySideUnderOneTrustedAuthority)
{
    StandinOrchestrator first;
    StandinOrchestrator second;

    // Both instances point to the same CA file while listening on different ports. Each records
    // only its own traffic.
    EXPECT_EQ(first.caFile(), second.caFile());
    EXPECT_NE(first.port(), second.port());
    EXPECT_EQ(send(first.baseUrl(), methods::GET, "/api/update").status_code(), 200);
    EXPECT_EQ(send(second.baseUrl(), methods::GET, "/api/update").status_code(), 200);
    EXPECT_EQ(first.requests().size(), 1u);
    EXPECT_EQ(second.requests().size(), 1u);
}

}  // namespace
}  // namespace vantorel::testing
