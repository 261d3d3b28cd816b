/*
 * Checks the exact request each operation puts on the wire against a scripted server. requestCases
 * gives, for each operation, the call, the HTTP method, the path the server is scripted on, the
 * full expected target with query and percent-encoding, and the expected JSON body, where an empty
 * string means no body. The parameterized test sets default headers and an API key, runs the call
 * to its end, then compares method, target, headers and body of the single recorded request. Two
 * plain tests cover the Authorization header when the key is empty and when a default header has
 * the same name.
 */
#include "EndpointTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "api/LoginControllerApi.h"
#include "api/SignatureSessionControllerApi.h"
#include "api/UpdateControllerApi.h"

namespace orchestrator::api::testing {
namespace {

// Sets all four fields so the login case checks that each of them appears as a key in the JSON
// body.
std::shared_ptr<model::UserLoginRequest> loginRequest()
{
    auto request = std::make_shared<model::UserLoginRequest>();
    request->setAuthenticatorData("YXV0aA");
    request->setClientDataJSON("Y2xpZW50");
    request->setCredentialId("Y3JlZA");
    request->setSignature("c2ln");
    return request;
}

// A resource with data set, so that uploadSignature sends a non-empty JSON object.
std::shared_ptr<model::BinaryResource> signature()
{
    auto resource = std::make_shared<model::BinaryResource>();
    resource->setData("MEUCIQ==");
    return resource;
}

// Each call ends in .get(), so the request has finished before the checks. The scripted path never
// holds the query, while the expected target does.
std::vector<RequestCase> requestCases()
{
    // Query values are percent-encoded: "1.4 beta+&1" becomes "1.4%20beta%2B%261", so '+' and '&'
    // cannot be read as a space or as a new parameter. An empty value is still sent as "appId=" or
    // "email=". In the email case '@' and '.' are left as they are.
    return {
        {"updateUrl", [](const Client& c) { UpdateControllerApi(c).updateUrl("signer", "1.4.1").get(); }, "GET",
         "/api/update", "/api/update?appId=signer&version=1.4.1", ""},
        {"updateUrlEncodesQueryValues",
         [](const Client& c) { UpdateControllerApi(c).updateUrl("", "1.4 beta+&1").get(); }, "GET", "/api/update",
         "/api/update?appId=&version=1.4%20beta%2B%261", ""},
        {"getAssertionParameters",
         [](const Client& c) { LoginControllerApi(c).getAssertionParameters("ana.lee@example.org").get(); }, "GET",
         "/api/v1/login", "/api/v1/login?email=ana.lee@example.org", ""},
        {"getAssertionParametersWithEmptyEmail",
         [](const Client& c) { LoginControllerApi(c).getAssertionParameters("").get(); }, "GET", "/api/v1/login",
         "/api/v1/login?email=", ""},
        {"login", [](const Client& c) { LoginControllerApi(c).login(loginRequest()).get(); }, "POST", "/api/v1/login",
         "/api/v1/login",
         R"({"authenticatorData":"YXV0aA","clientDataJSON":"Y2xpZW50","credentialId":"Y3JlZA","signature":"c2ln"})"},
        {"acceptSignature", [](const Client& c) { SignatureSessionControllerApi(c).acceptSignature("abc").get(); },
         "POST", "/api/v1/signature-sessions/abc/accept", "/api/v1/signature-sessions/abc/accept", ""},
        {"readyForSigning", [](const Client& c) { SignatureSessionControllerApi(c).readyForSigning("abc").get(); },
         "GET", "/api/v1/signature-sessions/abc/ready-for-signing", "/api/v1/signature-sessions/abc/ready-for-signing",
         ""},
        {"downloadDocumentHash",
         [](const Client& c) { SignatureSessionControllerApi(c).downloadDocumentHash("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc/download-document", "/api/v1/signature-sessions/abc/download-document", ""},
        {"uploadSignature",
         [](const Client& c) { SignatureSessionControllerApi(c).uploadSignature("abc", signature()).get(); }, "POST",
         "/api/v1/signature-sessions/abc/upload-signature", "/api/v1/signature-sessions/abc/upload-signature",
         R"({"data":"MEUCIQ=="})"},
        {"uploadSignatureWithUnsetData",
         [](const Client& c) {
             // A resource whose data was never set is sent as "{}": fields that are not set are
             // left out instead of being sent as null or "".
             SignatureSessionControllerApi(c).uploadSignature("abc", std::make_shared<model::BinaryResource>()).get();
         },
         "POST", "/api/v1/signature-sessions/abc/upload-signature", "/api/v1/signature-sessions/abc/upload-signature",
         "{}"},
        {"createSignatureSession",
         [](const Client& c) {
             // A default-constructed request also goes out as "{}", with a JSON Content-Type.
             SignatureSessionControllerApi(c)
                 .createSignatureSession(std::make_shared<model::CreateSignatureSessionRequest>())
                 .get();
         },
         "POST", "/api/v1/signature-sessions", "/api/v1/signature-sessions", "{}"},
        {"findSignatureSession",
         [](const Client& c) { SignatureSessionControllerApi(c).findSignatureSession("abc").get(); }, "GET",
         "/api/v1/signature-sessions/abc", "/api/v1/signature-sessions/abc", ""},
        {"getDocumentReadyForLocation",
         [](const Client& c) { SignatureSessionControllerApi(c).getDocumentReadyForLocation().get(); }, "GET",
         "/api/v1/signature-sessions/ready-for-location", "/api/v1/signature-sessions/ready-for-location", ""},
        {"findSignatureSessionNamedLikeAnotherRoute",
         [](const Client& c) { SignatureSessionControllerApi(c).findSignatureSession("ready-for-location").get(); },
         "GET", "/api/v1/signature-sessions/ready-for-location", "/api/v1/signature-sessions/ready-for-location", ""},
        {"tokenWithSpaceAndSlashIsOneSegment",
         [](const Client& c) { SignatureSessionControllerApi(c).acceptSignature("a b/c").get(); }, "POST",
         "/api/v1/signature-sessions/a%20b%2Fc/accept", "/api/v1/signature-sessions/a%20b%2Fc/accept", ""},
        {"tokenWithReservedAndNonAsciiBytes",
         [](const Client& c) { SignatureSessionControllerApi(c).readyForSigning("x?y#z%..~_-\xC3\xA9").get(); }, "GET",
         "/api/v1/signature-sessions/x%3Fy%23z%25..~_-%C3%A9/ready-for-signing",
         "/api/v1/signature-sessions/x%3Fy%23z%25..~_-%C3%A9/ready-for-signing", ""},
        {"jwtTokenStaysReadable",
         [](const Client& c) {
             // Dots, '-' and '_' stay unencoded, as in the earlier token cases, where '.', '~',
             // '_' and '-' are kept while space, '/', '?', '#', '%' and each non-ASCII byte become
             // %XX. Because '/' is encoded, a token stays one path segment, and a token equal to
             // another route's segment, such as "ready-for-location", gives the same target as
             // that route.
             SignatureSessionControllerApi(c).downloadDocumentHash("eyJhbGciOiJIUzI1NiJ9.eyJzIjoxfQ.c2ln-_x").get();
         },
         "GET", "/api/v1/signature-sessions/eyJhbGciOiJIUzI1NiJ9.eyJzIjoxfQ.c2ln-_x/download-document",
         "/api/v1/signature-sessions/eyJhbGciOiJIUzI1NiJ9.eyJzIjoxfQ.c2ln-_x/download-document", ""},
    };
}

class RequestShapeTest : public EndpointTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestShapeTest, SendsMethodTargetHeadersAndBodyOfTheOperation)
{
    const RequestCase& testCase = GetParam();
    // The default Accept of text/html is checked below to come out as application/json, so the
    // operation's own Accept replaces a default header.
    configuration->setDefaultHeader("X-Client", "vaduru");
    configuration->setDefaultHeader("Accept", "text/html");
    configuration->setApiKey("Authorization", "Bearer abc.def.ghi");
    // Answers "{}" as JSON so that every operation, with or without a result, finishes without
    // failing.
    server.script(testCase.method, testCase.scriptedPath, {json(200, "{}")});

    testCase.call(client);

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, testCase.method);
    EXPECT_EQ(request.target, testCase.expectedTarget);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer abc.def.ghi");
    EXPECT_EQ(request.header("X-Client"), "vaduru");
    // The User-Agent value is not set in this test.
    EXPECT_EQ(request.header("User-Agent"), "endpoint-tests/1.0");
    // An empty expected body means no body and no Content-Type header at all, even for POST
    // operations such as acceptSignature.
    if (testCase.expectedJsonBody.empty()) {
        EXPECT_EQ(request.body, "");
        EXPECT_EQ(request.header("Content-Type"), "");
    } else {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // Parsed JSON is compared, so key order and whitespace in the sent body do not matter.
        EXPECT_EQ(web::json::value::parse(request.body), web::json::value::parse(testCase.expectedJsonBody));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, RequestShapeTest, ::testing::ValuesIn(requestCases()),
                         [](const ::testing::TestParamInfo<RequestCase>& caseInfo) { return caseInfo.param.name; });

// An empty key value leaves out the Authorization header instead of sending it empty.
TEST_F(EndpointTest, SendsNoAuthorizationWhileTheApiKeyIsEmpty)
{
    configuration->setApiKey("Authorization", "");
    server.script("GET", "/api/update", {json(200, R"({"url":""})")});

    UpdateControllerApi(client).updateUrl("vaduru", "1.4.1").get();

    EXPECT_EQ(onlyRequest().header("Authorization"), "");
}

// The API key wins over a default header of the same name, and only one Authorization value goes
// out.
TEST_F(EndpointTest, AuthorizationKeyReplacesADefaultHeaderOfThatName)
{
    configuration->setDefaultHeader("Authorization", "Basic old");
    configuration->setApiKey("Authorization", "Bearer new");
    server.script("POST", "/api/v1/signature-sessions/abc/accept", {json(200, "{}")});

    SignatureSessionControllerApi(client).acceptSignature("abc").get();

    EXPECT_EQ(onlyRequest().header("Authorization"), "Bearer new");
}

}  // namespace
}  // namespace orchestrator::api::testing
