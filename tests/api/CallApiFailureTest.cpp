/*
 * Checks the ways ApiClient::callApi fails. Bad argument combinations and unsafe multipart names
 * are refused with ApiException 400. Unusable base URLs and paths throw from the call itself. In
 * each of these cases the fixture's server records no request. Transport faults (refused
 * connection, time-out, dropped connection, cancellation, untrusted or wrongly named certificates)
 * instead complete the returned task with http_exception. Redirect answers are not followed: they
 * reach the response handler and fail with their own status and body, while a success answer skips
 * the handler. RefusingPort and TrustOverride build the refused-connection and untrusted-authority
 * conditions and undo them when their scope ends.
 */
#include "StandinClientTest.h"

#include "TemporaryDirectory.h"
#include "TestCertificateAuthority.h"
#include "api/ApiException.h"
#include "model/JsonBody.h"

#include <cpprest/http_client.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using orchestrator::api::ApiClient;
using orchestrator::api::ApiConfiguration;
using orchestrator::api::ApiException;
using orchestrator::model::HttpContent;
using orchestrator::model::JsonBody;
using vantorel::testing::ScriptedResponse;

namespace {

// A loopback port that is bound but never listens: a connection attempt is refused.
class RefusingPort
{
public:
    // The socket is bound but never listens, so a connection to its port is refused at once rather
    // than left waiting.
    RefusingPort()
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        if (m_socket < 0)
        {
            throw std::runtime_error("socket() failed");
        }
        // Value-initialisation zeroes sin_port, so bind lets the kernel pick any free loopback
        // port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // getsockname reads back the port the kernel chose; on either failure the socket is closed
        // before throwing, because the destructor will not run.
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            ::close(m_socket);
            throw std::runtime_error("binding a loopback port failed");
        }
        // The port comes back in network byte order and must be converted before it goes into a
        // URL.
        m_port = ntohs(address.sin_port);
    }
    // Keeping the socket open for the object's lifetime stops anything else from taking the port;
    // copying is deleted so the descriptor is closed only once.
    ~RefusingPort() { ::close(m_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

// Points SSL_CERT_FILE elsewhere for one scope.
class TrustOverride
{
public:
    explicit TrustOverride(const std::string& caFile)
    {
        // getenv's pointer may not survive the setenv below, so the old value is copied into
        // m_previous first.
        const char* previous = std::getenv("SSL_CERT_FILE");
        m_hadPrevious = previous != nullptr;
        m_previous = m_hadPrevious ? previous : "";
        ::setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    }
    // Restores an earlier value, or unsets the variable when there was none, so later tests see
    // the environment unchanged.
    ~TrustOverride()
    {
        if (m_hadPrevious)
        {
            ::setenv("SSL_CERT_FILE", m_previous.c_str(), 1);
        }
        else
        {
            ::unsetenv("SSL_CERT_FILE");
        }
    }
    TrustOverride(const TrustOverride&) = delete;
    TrustOverride& operator=(const TrustOverride&) = delete;

private:
    bool m_hadPrevious = false;
    std::string m_previous;
};

// The part has no name of its own; callApi takes the part name from its key in the files map.
std::shared_ptr<HttpContent> filePart()
{
    auto part = std::make_shared<HttpContent>();
    part->setContentDisposition("form-data");
    part->setData(std::make_shared<std::istringstream>("data"));
    return part;
}

} // namespace

// withBody adds an empty JSON object body and withFile adds one file part under "upload"; message
// is the exact expected what() text.
struct ArgumentCase
{
    const char* title;
    const char* message;
    bool withBody;
    std::map<std::string, std::string> form;
    bool withFile;
    std::string contentType;
};

// Lets GoogleTest print the case title instead of raw bytes in its output.
std::ostream& operator<<(std::ostream& out, const ArgumentCase& argumentCase)
{
    return out << argumentCase.title;
}

class CallApiArguments : public StandinClientTest, public testing::WithParamInterface<ArgumentCase>
{
};

TEST_P(CallApiArguments, AreRefusedWith400BeforeAnythingIsSent)
{
    const ArgumentCase& arguments = GetParam();
    const auto body = arguments.withBody ? std::make_shared<JsonBody>(web::json::value::object()) : nullptr;
    Files files;
    if (arguments.withFile)
    {
        files["upload"] = filePart();
    }
    try
    {
        // The task is never awaited, so the ApiException caught here is thrown by the call itself,
        // before any request exists.
        send("/q", "POST", {}, body, {}, arguments.form, files, arguments.contentType);
        FAIL() << "callApi accepted the arguments";
    }
    catch (const ApiException& e)
    {
        EXPECT_EQ(e.error_code().value(), 400);
        EXPECT_STREQ(e.what(), arguments.message);
        EXPECT_EQ(e.getContent(), nullptr);
    }
    // The server's empty record confirms that the check runs before anything is sent.
    EXPECT_TRUE(server.requests().empty());
}

// The multipart check compares the content type as an exact, case-sensitive string, so other
// letter case or an added boundary parameter is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallApiArguments,
    testing::Values(
        ArgumentCase{"body and form",
                     "Cannot have body and form params",
                     true,
                     {{"a", "1"}},
                     false,
                     "application/json"},
        ArgumentCase{"body and file", "Cannot have body and file params", true, {}, true, "multipart/form-data"},
        ArgumentCase{"file with JSON",
                     "Operations with file parameters must be called with multipart/form-data",
                     false,
                     {},
                     true,
                     "application/json"},
        ArgumentCase{"file with other letter case",
                     "Operations with file parameters must be called with multipart/form-data",
                     false,
                     {},
                     true,
                     "Multipart/Form-Data"},
        ArgumentCase{"file with boundary parameter",
                     "Operations with file parameters must be called with multipart/form-data",
                     false,
                     {},
                     true,
                     "multipart/form-data; boundary=x"}));

TEST_F(StandinClientTest, MultipartNameThatWouldBreakTheFramingIsRefusedBeforeSending)
{
    // A double quote would end the quoted name, and CR or LF would end the header line early.
    for (const std::string name : {"a\"b", "a\r\nX-Injected: 1", "a\nb"})
    {
        try
        {
            send("/q", "POST", {}, nullptr, {}, {}, {{name, filePart()}}, "multipart/form-data");
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining names.
            ADD_FAILURE() << "accepted part name " << name;
        }
        catch (const ApiException& e)
        {
            EXPECT_EQ(e.error_code().value(), 400);
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

// argumentError true expects std::invalid_argument with exactly this message; false expects
// web::uri_exception from parsing, whose text is not checked.
struct BaseUrlCase
{
    std::string baseUrl;
    bool argumentError;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const BaseUrlCase& baseUrlCase)
{
    return out << (baseUrlCase.baseUrl.empty() ? "(empty)" : baseUrlCase.baseUrl);
}

class CallApiBaseUrl : public testing::TestWithParam<BaseUrlCase>
{
};

// No fixture server is needed, because every case throws while the URL is being built.
TEST_P(CallApiBaseUrl, UnusableBaseUrlThrowsBeforeSending)
{
    auto configuration = std::make_shared<ApiConfiguration>();
    configuration->setBaseUrl(GetParam().baseUrl);
    const ApiClient client(configuration);
    try
    {
        client.callApi("/q", "GET", {}, nullptr, {}, {}, {}, "");
        FAIL() << "callApi accepted " << GetParam().baseUrl;
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_TRUE(GetParam().argumentError);
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    catch (const web::uri_exception&)
    {
        EXPECT_FALSE(GetParam().argumentError);
    }
}

// An ftp scheme and a missing host (including an empty base URL) give argument errors, while a
// space in the path fails the URI parse itself.
INSTANTIATE_TEST_SUITE_P(Cases, CallApiBaseUrl,
                         testing::Values(BaseUrlCase{"ftp://127.0.0.1/", true, "URI scheme must be 'http' or 'https'"},
                                         BaseUrlCase{"https:///x", true, "URI must contain a hostname."},
                                         BaseUrlCase{"https://127.0.0.1/a b", false, ""},
                                         BaseUrlCase{"", true, "URI must contain a hostname."}));

// The base URL is valid here, so only the space in the operation path makes the URI parse fail.
TEST(CallApiPath, UnparsablePathThrowsBeforeSending)
{
    auto configuration = std::make_shared<ApiConfiguration>();
    configuration->setBaseUrl("https://127.0.0.1:1");
    const ApiClient client(configuration);
    EXPECT_THROW(client.callApi("/a b", "GET", {}, nullptr, {}, {}, {}, ""), web::uri_exception);
}

// A refused connection surfaces only when the task is awaited, as an http_exception from get().
TEST(CallApiTransport, ConnectionRefusedCompletesTheTaskWithHttpException)
{
    const RefusingPort refusing;
    auto configuration = std::make_shared<ApiConfiguration>();
    configuration->setBaseUrl("https://127.0.0.1:" + std::to_string(refusing.port()));
    const ApiClient client(configuration);
    auto task = client.callApi("/q", "GET", {}, nullptr, {}, {}, {}, "");
    EXPECT_THROW(task.get(), web::http::http_exception);
}

TEST_F(StandinClientTest, TimeoutCompletesTheTaskWithHttpException)
{
    web::http::client::http_client_config settings;
    settings.set_timeout(std::chrono::milliseconds(300));
    configuration->setHttpConfig(settings);
    // The answer is scripted to come 3000 ms late, well past the 300 ms time-out.
    server.script("GET", "/slow", {ScriptedResponse{200, "", {}, "late", 3000, false}});
    auto task = send("/slow", "GET");
    EXPECT_THROW(task.get(), web::http::http_exception);
}

TEST_F(StandinClientTest, DroppedConnectionCompletesTheTaskWithHttpException)
{
    // The final true makes the server drop the connection without answering.
    server.script("GET", "/drop", {ScriptedResponse{200, "", {}, "", 0, true}});
    auto task = send("/drop", "GET");
    EXPECT_THROW(task.get(), web::http::http_exception);
}

TEST_F(StandinClientTest, CancellingTheTokenEndsTheRequestInFlightAtOnce)
{
    pplx::cancellation_token_source cancellation;
    client->setCancellationToken(cancellation.get_token());
    // Neither the time-out nor the answer can end the call before the cancellation does; the
    // answer would be a success.
    web::http::client::http_client_config settings;
    settings.set_timeout(std::chrono::minutes(10));
    configuration->setHttpConfig(settings);
    server.script("GET", "/slow", {ScriptedResponse{200, "", {}, "late", 120000, false}});
    auto task = send("/slow", "GET");
    // Waiting until the server has recorded the request makes sure the cancellation hits a request
    // in flight, not one not yet sent.
    const auto arrivalLimit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.requests().empty() && std::chrono::steady_clock::now() < arrivalLimit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // ASSERT rather than EXPECT stops the test here if the request never arrived within 20
    // seconds.
    ASSERT_EQ(1u, server.requests().size());

    cancellation.cancel();

    // Cancellation shows up as http_exception, not as pplx::task_canceled.
    EXPECT_THROW(task.get(), web::http::http_exception);
}

TEST_F(StandinClientTest, CertificateFromAnUntrustedAuthorityIsRefused)
{
    const vantorel::testing::TemporaryDirectory directory("vantorel-untrusted-ca");
    // A second, unrelated authority is made in a temporary directory so that only its certificate
    // is trusted.
    const vantorel::testing::TestCertificateAuthority otherAuthority(directory.path());
    {
        // The inner scope restores SSL_CERT_FILE right after the request, before the record is
        // checked.
        const TrustOverride trustOnlyTheOther(otherAuthority.caFile());
        auto task = send("/q", "GET");
        EXPECT_THROW(task.get(), web::http::http_exception);
    }
    // An empty record shows the handshake failed before any HTTP request was sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST(CallApiTransport, CertificateForAnotherHostNameIsRefused)
{
    vantorel::testing::StandinOptions options;
    options.serverNames = {"localhost"};
    vantorel::testing::StandinOrchestrator server(options);
    auto configuration = std::make_shared<ApiConfiguration>();
    configuration->setBaseUrl("https://127.0.0.1:" + std::to_string(server.port()));
    const ApiClient client(configuration);
    auto task = client.callApi("/q", "GET", {}, nullptr, {}, {}, {}, "");
    EXPECT_THROW(task.get(), web::http::http_exception);
    EXPECT_TRUE(server.requests().empty());
}

class CallApiRedirect : public StandinClientTest, public testing::WithParamInterface<int>
{
};

TEST_P(CallApiRedirect, IsNotFollowedAndFailsWithItsStatus)
{
    const int status = GetParam();
    // Another host name for the same server: a followed redirect would show up in its record.
    const std::string location = "https://localhost:" + std::to_string(server.port()) + "/elsewhere";
    server.script("POST", "/api/v1/signature-sessions/t/accept",
                  {ScriptedResponse{status, "", {{"Location", location}, {"Set-Cookie", "s=2"}}, "moved", 0, false}});
    std::vector<std::pair<int, std::string>> handled;
    // The handler collects each code and Set-Cookie value it sees, so the final comparison proves
    // exactly one call with the redirect status.
    client->setResponseHandler([&handled](web::http::status_code code, const web::http::http_headers& headers) {
        handled.emplace_back(code, headers.has("Set-Cookie") ? headers.find("Set-Cookie")->second : "");
    });

    auto task = send("/api/v1/signature-sessions/t/accept", "POST", {}, nullptr, {{"Authorization", "Bearer secret"}});
    try
    {
        task.get();
        FAIL() << "a " << status << " answer passed as success";
    }
    catch (const ApiException& e)
    {
        EXPECT_EQ(e.error_code().value(), status);
        // ASSERT because the body is read through the pointer right below.
        ASSERT_NE(e.getContent(), nullptr);
        std::ostringstream body;
        body << e.getContent()->rdbuf();
        EXPECT_EQ(body.str(), "moved");
    }
    EXPECT_EQ(handled, (std::vector<std::pair<int, std::string>>{{status, "s=2"}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, "POST");
    // Exactly one recorded POST on the original target proves the Location was not followed.
    EXPECT_EQ(requests.front().target, "/api/v1/signature-sessions/t/accept");
}

// Covers 303, which would switch a followed POST to GET, and 307 and 308, which would keep the
// method.
INSTANTIATE_TEST_SUITE_P(Statuses, CallApiRedirect, testing::Values(301, 302, 303, 307, 308));

// A handler is installed only to count calls; a 204 answer must pass straight through without
// invoking it.
TEST_F(StandinClientTest, SuccessAnswerPassesWithoutTheResponseHandler)
{
    int handlerCalls = 0;
    client->setResponseHandler(
        [&handlerCalls](web::http::status_code, const web::http::http_headers&) { ++handlerCalls; });
    server.script("GET", "/ok", {ScriptedResponse{204, "", {}, "", 0, false}});
    EXPECT_EQ(send("/ok", "GET").get().status_code(), 204);
    EXPECT_EQ(handlerCalls, 0);
}
