/*
 * Checks how answers that fail or carry an unexpected media type become an ApiException, and what
 * the response handler records. Answers are scripted with status, reason phrase, headers and body.
 * A failed status gives code equal to the status, what() equal to "error calling <operation>:
 * <reason>", content equal to the body, and one entry in seenAnswers() with the answer's headers.
 * Further suites check that a 200 answer with a non-JSON Content-Type fails with code 500 naming
 * the header value, that each listed operation refuses text/plain, and that 204 without
 * Content-Type passes for operations that have no result.
 */
#include "EndpointTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <cpprest/http_msg.h>
#include <cpprest/json.h>

#include "api/LoginControllerApi.h"
#include "api/SignatureSessionControllerApi.h"
#include "api/UpdateControllerApi.h"

namespace orchestrator::api::testing {
namespace {

// Unlike the fixture's json() helper, this sets the reason phrase and any headers. An empty header
// list means no Content-Type at all.
ScriptedResponse answer(int status, std::string reason, std::vector<std::pair<std::string, std::string>> headers,
                        std::string body)
{
    ScriptedResponse response;
    response.status = status;
    response.reason = std::move(reason);
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

// The Set-Cookie header of the failed answer still reaches the handler, so the handler sees an
// answer before its status turns into an exception.
TEST_F(EndpointTest, NotReadyYetArrivesAsCode404WithReasonPhraseAndBody)
{
    server.script("GET", "/api/v1/signature-sessions/abc/ready-for-signing",
                  {answer(404, "Not Found", {{"Content-Type", "text/plain"}, {"Set-Cookie", "SESSION=s1; Path=/"}},
                          "document not ready")});

    const ApiException exception =
        apiExceptionOf([&] { SignatureSessionControllerApi(client).readyForSigning("abc").get(); });

    EXPECT_EQ(exception.error_code().value(), 404);
    // The message takes the reason phrase from the answer; the body goes only to the exception's
    // content.
    EXPECT_STREQ(exception.what(), "error calling readyForSigning: Not Found");
    EXPECT_EQ(contentOf(exception), "document not ready");
    const std::vector<SeenAnswer> seen = seenAnswers();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, 404);
    EXPECT_EQ(seen[0].header("Set-Cookie"), "SESSION=s1; Path=/");
}

// The 401 answer carries a valid JSON body and a JSON Content-Type, yet the body is kept raw as
// content, so the status check comes before any conversion.
TEST_F(EndpointTest, RefusedBearerValueArrivesAsCode401)
{
    configuration->setApiKey("Authorization", "Bearer expired");
    server.script("POST", "/api/v1/signature-sessions/abc/accept",
                  {answer(401, "Unauthorized", {{"Content-Type", "application/json"}}, R"({"error":"expired"})")});

    const ApiException exception =
        apiExceptionOf([&] { SignatureSessionControllerApi(client).acceptSignature("abc").get(); });

    EXPECT_EQ(exception.error_code().value(), 401);
    EXPECT_STREQ(exception.what(), "error calling acceptSignature: Unauthorized");
    EXPECT_EQ(contentOf(exception), R"({"error":"expired"})");
    ASSERT_EQ(seenAnswers().size(), 1u);
    EXPECT_EQ(seenAnswers()[0].status, 401);
}

// One failing status per operation: method and path choose the scripted route, and reason is the
// phrase that expectedMessage has to repeat.
struct StatusCase {
    std::string name;
    std::function<void(const Client&)> call;
    std::string method;
    std::string path;
    int status;
    std::string reason;
    std::string expectedMessage;
};

void PrintTo(const StatusCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Statuses from 400 to 503. The 422 case uses the phrase "Session Rejected", which shows that the
// message copies the server's phrase instead of deriving it from the code. The login case sends an
// empty, non-null request, which is not refused the way a null body is.
std::vector<StatusCase> statusCases()
{
    return {
        {"getAssertionParametersUnknownUser",
         [](const Client& c) { LoginControllerApi(c).getAssertionParameters("nobody@example.org").get(); }, "GET",
         "/api/v1/login", 400, "Bad Request", "error calling getAssertionParameters: Bad Request"},
        {"loginRefused",
         [](const Client& c) { LoginControllerApi(c).login(std::make_shared<model::UserLoginRequest>()).get(); },
         "POST", "/api/v1/login", 403, "Forbidden", "error calling login: Forbidden"},
        {"updateUrlMissing", [](const Client& c) { UpdateControllerApi(c).updateUrl("vaduru", "1.4.1").get(); }, "GET",
         "/api/update", 404, "Not Found", "error calling updateUrl: Not Found"},
        {"downloadDocumentHashServerError",
         [](const Client& c) { SignatureSessionControllerApi(c).downloadDocumentHash("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc/download-document", 500, "Internal Server Error",
         "error calling downloadDocumentHash: Internal Server Error"},
        {"uploadSignatureConflict",
         [](const Client& c) {
             SignatureSessionControllerApi(c).uploadSignature("abc", std::make_shared<model::BinaryResource>()).get();
         },
         "POST", "/api/v1/signature-sessions/abc/upload-signature", 409, "Conflict",
         "error calling uploadSignature: Conflict"},
        {"createSignatureSessionCustomReason",
         [](const Client& c) {
             SignatureSessionControllerApi(c)
                 .createSignatureSession(std::make_shared<model::CreateSignatureSessionRequest>())
                 .get();
         },
         "POST", "/api/v1/signature-sessions", 422, "Session Rejected",
         "error calling createSignatureSession: Session Rejected"},
        {"findSignatureSessionMissing",
         [](const Client& c) { SignatureSessionControllerApi(c).findSignatureSession("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc", 404, "Not Found", "error calling findSignatureSession: Not Found"},
        {"getDocumentReadyForLocationUnavailable",
         [](const Client& c) { SignatureSessionControllerApi(c).getDocumentReadyForLocation().get(); }, "GET",
         "/api/v1/signature-sessions/ready-for-location", 503, "Service Unavailable",
         "error calling getDocumentReadyForLocation: Service Unavailable"},
    };
}

class StatusFailureTest : public EndpointTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusFailureTest, KeepsTheStatusAsCodeAfterTheHandlerHasSeenIt)
{
    const StatusCase& testCase = GetParam();
    // The failing answer has no Content-Type, only X-Trace, so the status failure does not depend
    // on the media type.
    server.script(testCase.method, testCase.path,
                  {answer(testCase.status, testCase.reason, {{"X-Trace", "t-1"}}, "failure body")});

    const ApiException exception = apiExceptionOf([&] { testCase.call(client); });

    EXPECT_EQ(exception.error_code().value(), testCase.status);
    EXPECT_EQ(exception.what(), testCase.expectedMessage);
    EXPECT_EQ(contentOf(exception), "failure body");
    const std::vector<SeenAnswer> seen = seenAnswers();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, testCase.status);
    // Custom headers of failed answers reach the handler as well.
    EXPECT_EQ(seen[0].header("X-Trace"), "t-1");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, StatusFailureTest, ::testing::ValuesIn(statusCases()),
                         [](const ::testing::TestParamInfo<StatusCase>& caseInfo) { return caseInfo.param.name; });

// A Content-Type header scripted under headerName with headerValue, on a 200 answer.
struct ContentTypeCase {
    std::string name;
    std::string headerName;
    std::string headerValue;
};

void PrintTo(const ContentTypeCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class UnexpectedContentTypeTest : public EndpointTest, public ::testing::WithParamInterface<ContentTypeCase> {};

TEST_P(UnexpectedContentTypeTest, FailsWithCode500AndTheHeaderValue)
{
    const ContentTypeCase& testCase = GetParam();
    server.script("GET", "/api/v1/signature-sessions/abc/ready-for-signing",
                  {answer(200, "OK", {{testCase.headerName, testCase.headerValue}}, "<html>{}</html>")});

    const ApiException exception =
        apiExceptionOf([&] { SignatureSessionControllerApi(client).readyForSigning("abc").get(); });

    EXPECT_EQ(exception.error_code().value(), 500);
    // The header value appears exactly as sent, parameters included, for example "text/html;
    // charset=utf-8".
    EXPECT_EQ(exception.what(), "error calling readyForSigning: unexpected response type: " + testCase.headerValue);
    EXPECT_EQ(contentOf(exception), "<html>{}</html>");
    ASSERT_EQ(seenAnswers().size(), 1u);
    EXPECT_EQ(seenAnswers()[0].status, 200);
}

// The lower-case header name is still found, so the name lookup ignores case. "APPLICATION/JSON"
// is refused, so the media type itself is compared with case. Together with the charset case in
// the conversion tests, "application/json" followed by parameters passes, while other types fail
// whatever their parameters.
INSTANTIATE_TEST_SUITE_P(ContentTypes, UnexpectedContentTypeTest,
                         ::testing::Values(ContentTypeCase{"TextHtml", "Content-Type", "text/html"},
                                           ContentTypeCase{"TextHtmlUnderLowerCaseName", "content-type",
                                                           "text/html; charset=utf-8"},
                                           ContentTypeCase{"JsonInUpperCase", "Content-Type", "APPLICATION/JSON"},
                                           ContentTypeCase{"XmlOnly", "Content-Type", "application/xml"}),
                         [](const ::testing::TestParamInfo<ContentTypeCase>& caseInfo) { return caseInfo.param.name; });

// One operation with the method and path its answer is scripted on. The operation name is the one
// the error message must contain.
struct OperationCase {
    std::string operation;
    std::function<void(const Client&)> call;
    std::string method;
    std::string path;
};

void PrintTo(const OperationCase& testCase, std::ostream* out)
{
    *out << testCase.operation;
}

// The ten operations of the three controllers used here, each called with arguments that pass the
// checks made before sending.
std::vector<OperationCase> everyOperation()
{
    return {
        {"getAssertionParameters",
         [](const Client& c) { LoginControllerApi(c).getAssertionParameters("ana@example.org").get(); }, "GET",
         "/api/v1/login"},
        {"login",
         [](const Client& c) { LoginControllerApi(c).login(std::make_shared<model::UserLoginRequest>()).get(); },
         "POST", "/api/v1/login"},
        {"updateUrl", [](const Client& c) { UpdateControllerApi(c).updateUrl("vaduru", "1.4.1").get(); }, "GET",
         "/api/update"},
        {"acceptSignature", [](const Client& c) { SignatureSessionControllerApi(c).acceptSignature("abc").get(); },
         "POST", "/api/v1/signature-sessions/abc/accept"},
        {"readyForSigning", [](const Client& c) { SignatureSessionControllerApi(c).readyForSigning("abc").get(); },
         "GET", "/api/v1/signature-sessions/abc/ready-for-signing"},
        {"downloadDocumentHash",
         [](const Client& c) { SignatureSessionControllerApi(c).downloadDocumentHash("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc/download-document"},
        {"uploadSignature",
         [](const Client& c) {
             SignatureSessionControllerApi(c).uploadSignature("abc", std::make_shared<model::BinaryResource>()).get();
         },
         "POST", "/api/v1/signature-sessions/abc/upload-signature"},
        {"createSignatureSession",
         [](const Client& c) {
             SignatureSessionControllerApi(c)
                 .createSignatureSession(std::make_shared<model::CreateSignatureSessionRequest>())
                 .get();
         },
         "POST", "/api/v1/signature-sessions"},
        {"findSignatureSession",
         [](const Client& c) { SignatureSessionControllerApi(c).findSignatureSession("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc"},
        {"getDocumentReadyForLocation",
         [](const Client& c) { SignatureSessionControllerApi(c).getDocumentReadyForLocation().get(); }, "GET",
         "/api/v1/signature-sessions/ready-for-location"},
    };
}

class PlainTextAnswerTest : public EndpointTest, public ::testing::WithParamInterface<OperationCase> {};

// Operations without a result, such as acceptSignature, also fail on a 200 text/plain answer,
// while the test below shows they accept 204 with no Content-Type.
TEST_P(PlainTextAnswerTest, FailsWithCode500NamingTheOperation)
{
    const OperationCase& testCase = GetParam();
    server.script(testCase.method, testCase.path, {answer(200, "OK", {{"Content-Type", "text/plain"}}, "plain body")});

    const ApiException exception = apiExceptionOf([&] { testCase.call(client); });

    EXPECT_EQ(exception.error_code().value(), 500);
    EXPECT_EQ(exception.what(), "error calling " + testCase.operation + ": unexpected response type: text/plain");
    EXPECT_EQ(contentOf(exception), "plain body");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, PlainTextAnswerTest, ::testing::ValuesIn(everyOperation()),
                         [](const ::testing::TestParamInfo<OperationCase>& caseInfo) {
                             return caseInfo.param.operation;
                         });

// Two routes, each answering 204 with no headers and no body; the handler records both answers in
// call order.
TEST_F(EndpointTest, OperationsWithoutResultAcceptNoContentWithoutContentType)
{
    server.script("POST", "/api/v1/signature-sessions/abc/accept", {answer(204, "No Content", {}, "")});
    server.script("POST", "/api/v1/signature-sessions/abc/upload-signature", {answer(204, "No Content", {}, "")});
    SignatureSessionControllerApi endpoint(client);

    EXPECT_NO_THROW(endpoint.acceptSignature("abc").get());
    EXPECT_NO_THROW(endpoint.uploadSignature("abc", std::make_shared<model::BinaryResource>()).get());

    const std::vector<SeenAnswer> seen = seenAnswers();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].status, 204);
    EXPECT_EQ(seen[1].status, 204);
}

// Successful answers also reach the handler with their headers, and the JSON body is still
// converted into the result.
TEST_F(EndpointTest, HandlerSeesSuccessfulAnswersAndTheirHeaders)
{
    server.script("GET", "/api/update",
                  {answer(200, "OK", {{"Content-Type", "application/json"}, {"Set-Cookie", "SESSION=s2"}},
                          R"({"url":"https://example.org/vaduru.dmg","required":true})")});

    const auto update = UpdateControllerApi(client).updateUrl("vaduru", "1.4.1").get();

    EXPECT_EQ(update->getUrl(), "https://example.org/vaduru.dmg");
    EXPECT_TRUE(update->isRequired());
    const std::vector<SeenAnswer> seen = seenAnswers();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, 200);
    EXPECT_EQ(seen[0].header("Set-Cookie"), "SESSION=s2");
}

}  // namespace
}  // namespace orchestrator::api::testing
