/*
 * Checks the user signature certificate client against a scripted server. A table drives the
 * reading operations, which must send only a method, an encoded target and headers, never a body.
 * Separate tests cover the CSR upload body, refusals before anything is sent, conversion of loose
 * JSON answers, and how error statuses and wrong media types become exceptions. Each call lambda
 * blocks on get(), so requests and results can be checked as soon as it returns.
 */
#include "EndpointTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "api/UserSignatureCertificateControllerApi.h"

namespace orchestrator::api::testing {
namespace {

using CertificateApi = UserSignatureCertificateControllerApi;

// A PEM-framed request with embedded newlines. The upload test compares it character for character
// after the JSON round trip, so those newlines must survive escaping.
const char* const CSR_PEM =
    "-----BEGIN CERTIFICATE REQUEST-----\nMIIBIjCByQIBADBn\n-----END CERTIFICATE REQUEST-----\n";

// Sets email and certificate only; the upload test expects exactly these two keys.
std::shared_ptr<model::UserSignatureCertificateRequest> csrUpload()
{
    auto request = std::make_shared<model::UserSignatureCertificateRequest>();
    request->setEmail("ana.lee@example.org");
    request->setCertificate(CSR_PEM);
    return request;
}

// Each row carries its own scripted body because the list operation needs "[]" while the others
// take "{}".
struct CertificateRequestCase {
    std::string name;
    std::function<void(const Client&)> call;
    std::string method;
    std::string scriptedPath;
    std::string scriptedBody;
    std::string expectedTarget;
};

// gtest looks up PrintTo in the type's namespace, so a failing row is printed by its name instead
// of as the bytes of a struct that holds a std::function.
void PrintTo(const CertificateRequestCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// csrParameters sends userId as a query value: an empty id still goes out as "userId=", and "a
// b&c=d" becomes a%20b%26c%3Dd so it stays one value. showCertificate puts the id in the path, so
// "params" reaches the path csrParameters uses, only without the query.
std::vector<CertificateRequestCase> certificateRequestCases()
{
    return {
        {"csrParameters", [](const Client& c) { CertificateApi(c).csrParameters("u-0004").get(); }, "GET",
         "/api/v1/user-signature-certificates/params", "{}",
         "/api/v1/user-signature-certificates/params?userId=u-0004"},
        {"csrParametersWithEmptyUserId", [](const Client& c) { CertificateApi(c).csrParameters("").get(); }, "GET",
         "/api/v1/user-signature-certificates/params", "{}", "/api/v1/user-signature-certificates/params?userId="},
        {"csrParametersEncodesTheQueryValue", [](const Client& c) { CertificateApi(c).csrParameters("a b&c=d").get(); },
         "GET", "/api/v1/user-signature-certificates/params", "{}",
         "/api/v1/user-signature-certificates/params?userId=a%20b%26c%3Dd"},
        {"listSigningCertificates", [](const Client& c) { CertificateApi(c).listSigningCertificates().get(); }, "GET",
         "/api/v1/user-signature-certificates", "[]", "/api/v1/user-signature-certificates"},
        {"showCertificate", [](const Client& c) { CertificateApi(c).showCertificate("u-0004").get(); }, "GET",
         "/api/v1/user-signature-certificates/u-0004", "{}", "/api/v1/user-signature-certificates/u-0004"},
        {"showCertificateWithSlashAndBlank", [](const Client& c) { CertificateApi(c).showCertificate("a/b c").get(); },
         "GET", "/api/v1/user-signature-certificates/a%2Fb%20c", "{}", "/api/v1/user-signature-certificates/a%2Fb%20c"},
        {"showCertificateNamedLikeTheParameters",
         [](const Client& c) { CertificateApi(c).showCertificate("params").get(); }, "GET",
         "/api/v1/user-signature-certificates/params", "{}", "/api/v1/user-signature-certificates/params"},
    };
}

class CertificateRequestTest : public EndpointTest, public ::testing::WithParamInterface<CertificateRequestCase> {};

TEST_P(CertificateRequestTest, SendsMethodTargetAndHeadersWithoutABody)
{
    const CertificateRequestCase& testCase = GetParam();
    // No default Accept is configured here, yet Accept must still be application/json.
    configuration->setApiKey("Authorization", "Bearer abc.def.ghi");
    server.script(testCase.method, testCase.scriptedPath, {json(200, testCase.scriptedBody)});

    testCase.call(client);

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, testCase.method);
    EXPECT_EQ(request.target, testCase.expectedTarget);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer abc.def.ghi");
    EXPECT_EQ(request.body, "");
    EXPECT_FALSE(request.hasHeader("Content-Type"));
}

// Each test is named after its row's name field, which must stay unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(EveryReadingOperation, CertificateRequestTest, ::testing::ValuesIn(certificateRequestCases()),
                         [](const ::testing::TestParamInfo<CertificateRequestCase>& testInfo) {
                             return testInfo.param.name;
                         });

TEST_F(EndpointTest, UploadCsrPostsExactlyTheFieldsThatAreSet)
{
    server.script("POST", "/api/v1/user-signature-certificates",
                  {json(200, R"({"certificate":"-----BEGIN CERTIFICATE-----","uid":"c-1"})")});

    const auto issued = CertificateApi(client).uploadCSR(csrUpload()).get();

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/user-signature-certificates");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const web::json::value body = web::json::value::parse(request.body);
    ASSERT_TRUE(body.is_object());
    // Exactly two keys show that fields never set on the request are left out of the body.
    EXPECT_EQ(body.size(), 2u);
    EXPECT_EQ(body.at("certificate").as_string(), CSR_PEM);
    EXPECT_EQ(body.at("email").as_string(), "ana.lee@example.org");
    EXPECT_EQ(issued->getUid(), "c-1");
}

TEST_F(EndpointTest, MissingCsrUploadIsRefusedByTheCallBeforeAnythingIsSent)
{
    // uploadCSR(nullptr) throws while the call is made, so no get() is needed and nothing reaches
    // the server.
    const ApiException exception = apiExceptionOf([&] { CertificateApi(client).uploadCSR(nullptr); });

    EXPECT_EQ(exception.error_code().value(), 400);
    EXPECT_STREQ(exception.what(), "Missing required parameter 'userSignatureCertificateRequest' when calling "
                                   "UserSignatureCertificateControllerApi->uploadCSR");
    EXPECT_FALSE(exception.getContent());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(EndpointTest, CertificateOfNoSingleUserIsRefusedBeforeAnythingIsSent)
{
    // The empty, "." and ".." ids that the user tests refuse are refused here too when the id goes
    // into the path. csrParameters, which sends its id as a query value, accepts an empty one.
    for (const std::string userId : {"", ".", ".."}) {
        SCOPED_TRACE("user id \"" + userId + "\"");
        const ApiException exception = apiExceptionOf([&] { CertificateApi(client).showCertificate(userId); });
        EXPECT_EQ(exception.error_code().value(), 400);
        EXPECT_STREQ(exception.what(),
                     "Invalid value for parameter 'userId' when calling UserSignatureCertificateControllerApi->"
                     "showCertificate");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(EndpointTest, CertificateListConvertsEveryElementInOrder)
{
    server.script("GET", "/api/v1/user-signature-certificates",
                  {json(200, R"([null,{"certificate":"PEM-1","uid":"c-1"},{"certificate":null,"uid":7},[]])")});

    const auto list = CertificateApi(client).listSigningCertificates().get();

    ASSERT_EQ(list.size(), 4u);
    EXPECT_FALSE(list[0]->certificateIsSet());
    EXPECT_FALSE(list[0]->uidIsSet());
    EXPECT_EQ(list[1]->getCertificate(), "PEM-1");
    EXPECT_EQ(list[1]->getUid(), "c-1");
    EXPECT_FALSE(list[2]->certificateIsSet());
    EXPECT_TRUE(list[2]->uidIsSet());
    EXPECT_EQ(list[2]->getUid(), "");
    EXPECT_FALSE(list[3]->uidIsSet());
}

TEST_F(EndpointTest, EmptyCertificateListIsAnEmptyVector)
{
    // An empty array yields an empty vector, not an error.
    server.script("GET", "/api/v1/user-signature-certificates", {json(200, "[]")});

    EXPECT_TRUE(CertificateApi(client).listSigningCertificates().get().empty());
}

TEST_F(EndpointTest, CertificateListThatIsNoArrayFailsWithTheJsonError)
{
    // An object, null and a bare string are not arrays. The failure comes out of get() as a
    // web::json::json_exception with "not an array" rather than an ApiException, and ADD_FAILURE
    // catches the case where a list is built anyway.
    for (const std::string body : {R"({"certificate":"PEM-1","uid":"c-1"})", "null", R"("c-1")"}) {
        SCOPED_TRACE(body);
        server.script("GET", "/api/v1/user-signature-certificates", {json(200, body)});
        try {
            CertificateApi(client).listSigningCertificates().get();
            ADD_FAILURE() << "a list was made from " << body;
        } catch (const web::json::json_exception& error) {
            EXPECT_STREQ(error.what(), "not an array");
        }
    }
}

TEST_F(EndpointTest, CsrParametersAnsweredWithNullHaveNeitherFieldSet)
{
    // A null body still yields a non-null parameters object, with both alias and dn unset.
    server.script("GET", "/api/v1/user-signature-certificates/params", {json(200, "null")});

    const auto parameters = CertificateApi(client).csrParameters("u-0004").get();

    ASSERT_TRUE(parameters);
    EXPECT_FALSE(parameters->aliasIsSet());
    EXPECT_FALSE(parameters->dnIsSet());
}

// Row of the failure table: the operation name, its call, and the method and bare path that both
// failing answers are scripted under.
struct CertificateFailureCase {
    std::string name;
    std::function<void(const Client&)> call;
    std::string method;
    std::string path;
};

TEST_F(EndpointTest, FailedCertificateAnswersNameTheOperation)
{
    const CertificateFailureCase cases[] = {
        {"csrParameters", [](const Client& c) { CertificateApi(c).csrParameters("u-1").get(); }, "GET",
         "/api/v1/user-signature-certificates/params"},
        {"listSigningCertificates", [](const Client& c) { CertificateApi(c).listSigningCertificates().get(); }, "GET",
         "/api/v1/user-signature-certificates"},
        {"showCertificate", [](const Client& c) { CertificateApi(c).showCertificate("u-1").get(); }, "GET",
         "/api/v1/user-signature-certificates/u-1"},
        {"uploadCSR", [](const Client& c) { CertificateApi(c).uploadCSR(csrUpload()).get(); }, "POST",
         "/api/v1/user-signature-certificates"},
    };
    for (const CertificateFailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.reset();
        ScriptedResponse notFound = json(404, R"({"message":"no such user"})");
        notFound.reason = "Not Found";
        ScriptedResponse html;
        html.headers = {{"Content-Type", "text/html"}};
        html.body = "<html/>";
        // The two answers are served in order. The first call gets a 404 with reason Not Found and
        // keeps the JSON body as content. The second gets HTML and fails with 500, naming the
        // media type. The upload is held to the same two checks as the reads.
        server.script(testCase.method, testCase.path, {notFound, html});

        const ApiException status = apiExceptionOf([&] { testCase.call(client); });
        const ApiException mediaType = apiExceptionOf([&] { testCase.call(client); });

        EXPECT_EQ(status.error_code().value(), 404);
        EXPECT_EQ(status.what(), "error calling " + testCase.name + ": Not Found");
        EXPECT_EQ(contentOf(status), R"({"message":"no such user"})");
        EXPECT_EQ(mediaType.error_code().value(), 500);
        EXPECT_EQ(mediaType.what(), "error calling " + testCase.name + ": unexpected response type: text/html");
    }
}

}  // namespace
}  // namespace orchestrator::api::testing
