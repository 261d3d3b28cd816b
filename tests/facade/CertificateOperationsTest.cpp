#include "CapturedLog.h"
#include "FacadeTest.h"
#include "TestCertificateRequest.h"

#include "model/CSRParametersResource.h"

#include <cpprest/json.h>

#include <functional>
#include <string>

namespace {

const std::string CERTIFICATES_PATH = "/api/v1/user-signature-certificates";
const std::string CERTIFICATE_PEM =
    "-----BEGIN CERTIFICATE-----\nMIIB9jCCAZygAwIBAgICEAEw\n-----END CERTIFICATE-----\n";
const std::string CSR_PEM =
    "-----BEGIN CERTIFICATE REQUEST-----\nMIIBIjCByQIBADBn\n-----END CERTIFICATE REQUEST-----\n";

}  // namespace

using CertificateOperationsTest = FacadeTest;

TEST_F(CertificateOperationsTest, GetCertReturnsTheUsersCertificateText)
{
    server.script("GET", CERTIFICATES_PATH + "/u-0004",
                  {jsonAnswer(web::json::value::object({{"certificate", web::json::value::string(CERTIFICATE_PEM)},
                                                        {"uid", web::json::value::string("c-7")}})
                                  .serialize())});
    server.script("GET", CERTIFICATES_PATH + "/u-0005", {jsonAnswer(R"({"uid":"c-8"})")});

    EXPECT_EQ(api.GetCert("u-0004"), CERTIFICATE_PEM);
    EXPECT_EQ(api.GetCert("u-0005"), "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, CERTIFICATES_PATH + "/u-0004");
    EXPECT_EQ(requests[0].header("Authorization"), BEARER);
}

TEST_F(CertificateOperationsTest, GetCertFailureIsLoggedInDetailAndReportedPlainly)
{
    server.script("GET", CERTIFICATES_PATH + "/u-0004", {failure(404, "Not Found")});
    CapturedLog log;

    EXPECT_EQ(messageOf([&] { api.GetCert("u-0004"); }), "Unable to retrieve user certificate from the server");

    EXPECT_TRUE(log.contains(wxLOG_Message, "API error: error calling showCertificate: Not Found Error Code: 404"));
}

TEST_F(CertificateOperationsTest, GetCertForNoSingleUserSendsNothing)
{
    CapturedLog log;

    for (const std::string userId : {"", ".", ".."}) {
        SCOPED_TRACE("user id \"" + userId + "\"");
        EXPECT_EQ(messageOf([&] { api.GetCert(userId); }), "Unable to retrieve user certificate from the server");
    }

    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(log.count("API error: Invalid value for parameter 'userId' when calling "
                        "UserSignatureCertificateControllerApi->showCertificate Error Code: 400"),
              3u);
}

TEST_F(CertificateOperationsTest, GetCsrParamsReturnsTheParametersAsSent)
{
    server.script("GET", CERTIFICATES_PATH + "/params",
                  {jsonAnswer(R"({"alias":"vantorel","dn":"CN=Ana Lee,O=Demo Organisation,C=EE"})")});

    const auto parameters = api.GetCSRParams("u 4&x");

    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->getAlias(), "vantorel");
    EXPECT_EQ(parameters->getDn(), "CN=Ana Lee,O=Demo Organisation,C=EE");
    EXPECT_EQ(server.requests().front().target, CERTIFICATES_PATH + "/params?userId=u%204%26x");
    EXPECT_EQ(server.requests().front().header("Authorization"), BEARER);
}

TEST_F(CertificateOperationsTest, GetCsrParamsFailureIsWarnedAndRaised)
{
    server.script("GET", CERTIFICATES_PATH + "/params", {failure(403, "Forbidden")});
    CapturedLog log;

    const std::string expected = "API error: error calling csrParameters: Forbidden Error Code: 403";
    EXPECT_EQ(messageOf([&] { api.GetCSRParams("u-0004"); }), expected);

    EXPECT_TRUE(log.contains(wxLOG_Warning, expected));
}

TEST_F(CertificateOperationsTest, UploadCsrSendsExactlyCertificateAndEmail)
{
    server.script("POST", CERTIFICATES_PATH, {jsonAnswer(R"({"unexpected":[1,2,3]})")});

    api.UploadCSR("ana.lee@example.org", CSR_PEM);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, CERTIFICATES_PATH);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), BEARER);
    const web::json::value body = web::json::value::parse(requests[0].body);
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body.size(), 2u);
    EXPECT_EQ(body.at("certificate").as_string(), CSR_PEM);
    EXPECT_EQ(body.at("email").as_string(), "ana.lee@example.org");
}

TEST_F(CertificateOperationsTest, UploadCsrFailureIsRaisedWithoutLogging)
{
    server.script("POST", CERTIFICATES_PATH, {failure(400, "Bad Request")});
    CapturedLog log;

    EXPECT_EQ(messageOf([&] { api.UploadCSR("ana.lee@example.org", CSR_PEM); }),
              "API error: error calling uploadCSR: Bad Request Error Code: 400");

    EXPECT_TRUE(log.records().empty());
}

TEST_F(CertificateOperationsTest, UserGetsACertificateForAnUploadedRequest)
{
    const std::string email = "andres.kask@vantorel.example";

    const std::string uid = api.GetUserUUID(email);
    const auto parameters = api.GetCSRParams(uid);
    api.UploadCSR(email, vantorel::testing::makeCertificateRequestPem("Andres Kask"));
    const std::string certificate = api.GetCert(uid);

    EXPECT_EQ(uid, "u-0004");
    EXPECT_EQ(parameters->getAlias(), "vantorel");
    EXPECT_EQ(certificate.rfind("-----BEGIN CERTIFICATE-----", 0), 0u) << certificate;
}

TEST_F(CertificateOperationsTest, LostConnectionGivesTheShortConnectionText)
{
    struct Row {
        std::string name;
        std::string method;
        std::string path;
        std::function<void(VantorelApiHelper&)> call;
        bool warned;
    };
    const Row rows[] = {
        {"GetCert", "GET", CERTIFICATES_PATH + "/u-0004", [](VantorelApiHelper& a) { a.GetCert("u-0004"); }, true},
        {"GetCSRParams", "GET", CERTIFICATES_PATH + "/params", [](VantorelApiHelper& a) { a.GetCSRParams("u-0004"); },
         true},
        {"GetUserUUID", "GET", "/api/v1/users", [](VantorelApiHelper& a) { a.GetUserUUID("ana@example.org"); }, true},
        {"UploadCSR", "POST", CERTIFICATES_PATH, [](VantorelApiHelper& a) { a.UploadCSR("ana@example.org", CSR_PEM); },
         false},
    };
    vantorel::testing::ScriptedResponse dropped;
    dropped.drop = true;

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.reset();
        server.script(row.method, row.path, {dropped});
        CapturedLog log;

        const std::string message = messageOf([&] { row.call(api); });

        EXPECT_EQ(message.rfind("Connection error: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("Connection error: ").size()) << "the cause is missing";
        EXPECT_EQ(log.contains(wxLOG_Warning, message), row.warned);
        EXPECT_EQ(log.mentions("Connection error"), row.warned);
    }
}
