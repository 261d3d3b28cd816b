/*
 * Each test gets its own StandinOrchestrator server, because Google Test builds a new fixture for
 * every test. Each test talks to that server through one ApiClient, whose shared ApiConfiguration
 * points at the server's base URL. Endpoint classes are built from that client inside each test,
 * so a key set later on the configuration (as the demo test does) reaches every following request.
 * statusOf turns a call into an HTTP status: the code of the ApiException it throws, or 200 when
 * it returns.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "StandinOrchestrator.h"
#include "TestCertificateRequest.h"
#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "api/ApiException.h"
#include "api/UserControllerApi.h"
#include "api/UserSignatureCertificateControllerApi.h"

namespace vantorel::testing {
namespace {

using orchestrator::api::ApiClient;
using orchestrator::api::ApiConfiguration;
using orchestrator::api::ApiException;
using orchestrator::api::UserControllerApi;
using orchestrator::api::UserSignatureCertificateControllerApi;

// The stand-in's own users and certificates, reached through the client's endpoint classes.
class StandinUserDirectory : public ::testing::Test {
protected:
    // The server is declared before the configuration, so it is already running when the body
    // reads its base URL. The client is made only after that URL is set.
    explicit StandinUserDirectory(StandinOptions options = {})
        : server(std::move(options)), configuration(std::make_shared<ApiConfiguration>())
    {
        configuration->setBaseUrl(server.baseUrl());
        client = std::make_shared<ApiClient>(configuration);
    }

    // Any call that returns counts as 200, whatever the server answered, so this only tells
    // success from a given error code. Exceptions other than ApiException pass through to the
    // test.
    static int statusOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const ApiException& error) {
            return error.error_code().value();
        }
        return 200;
    }

    StandinOrchestrator server;
    std::shared_ptr<ApiConfiguration> configuration;
    std::shared_ptr<ApiClient> client;
};

TEST_F(StandinUserDirectory, ListsSeveralPagesSortedByEmailUntilAnEmptyPage)
{
    UserControllerApi users(client);
    std::vector<std::string> emails;
    std::vector<std::size_t> pageSizes;
    for (int page = 0; page < 4; ++page) {
        const auto answer = users.listUsers(page, std::string("email")).get();
        EXPECT_EQ(answer->getPageNumber(), page);
        pageSizes.push_back(answer->getData().size());
        for (const auto& user : answer->getData()) {
            emails.push_back(user->getEmail());
            EXPECT_FALSE(user->getUid().empty());
        }
    }

    // Ten users per page over 23 users gives 10, 10, 3 and then an empty fourth page. Sorted order
    // across the joined list, with no repeated email, shows that pages neither overlap nor
    // reorder.
    EXPECT_EQ(pageSizes, (std::vector<std::size_t>{10, 10, 3, 0}));
    EXPECT_TRUE(std::is_sorted(emails.begin(), emails.end()));
    EXPECT_EQ(std::set<std::string>(emails.begin(), emails.end()).size(), emails.size());
}

TEST_F(StandinUserDirectory, AccountIsCreatedReadChangedAndDeleted)
{
    UserControllerApi users(client);
    auto request = std::make_shared<orchestrator::model::UserCreateRequest>();
    request->setEmail("ana.lee@example.org");
    request->setName("Ana Lee");
    auto change = std::make_shared<orchestrator::model::UserUpdateRequest>();
    change->setTelephone("+372 5555 0101");

    // Each step needs the uid from creation, and the read and update must come before the delete
    // that the 404 check below depends on.
    const std::string uid = users.createUser(request).get()->getUid();
    const auto read = users.getUser(uid).get();
    const auto changed = users.updateUser(uid, change).get();
    users.deleteUser(uid).get();

    EXPECT_EQ(read->getEmail(), "ana.lee@example.org");
    EXPECT_EQ(read->getName(), "Ana Lee");
    EXPECT_EQ(changed->getTelephone(), "+372 5555 0101");
    EXPECT_EQ(statusOf([&] { users.getUser(uid).get(); }), 404);
    EXPECT_EQ(statusOf([&] { users.createUser(std::make_shared<orchestrator::model::UserCreateRequest>()).get(); }),
              400);
}

TEST_F(StandinUserDirectory, SignedInUserAcknowledgesInstructionsAndDownload)
{
    UserControllerApi users(client);

    // Neither call names a user: both act on the signed-in user, which is why their uids must
    // match.
    const auto read = users.readInstructions().get();
    const auto downloaded = users.downloadedDesktopApplication().get();

    EXPECT_TRUE(read->isReadInstructions());
    EXPECT_TRUE(downloaded->isDownloadedDesktopApplication());
    EXPECT_EQ(read->getUid(), downloaded->getUid());
}

TEST_F(StandinUserDirectory, UploadedRequestBecomesTheUsersCertificate)
{
    UserSignatureCertificateControllerApi certificates(client);
    const auto parameters = certificates.csrParameters("u-0004").get();
    // The count is taken before the upload so the last check sees exactly one more signing
    // certificate.
    const std::size_t before = certificates.listSigningCertificates().get().size();
    auto upload = std::make_shared<orchestrator::model::UserSignatureCertificateRequest>();
    upload->setEmail("andres.kask@vantorel.example");
    upload->setCertificate(makeCertificateRequestPem("Andres Kask"));

    const auto issued = certificates.uploadCSR(upload).get();
    const auto shown = certificates.showCertificate("u-0004").get();

    EXPECT_EQ(parameters->getAlias(), "vantorel");
    // rfind at position 0 is a prefix test: it yields 0 only when the DN starts with that text.
    EXPECT_EQ(parameters->getDn().rfind("CN=Andres Kask,", 0), 0u) << parameters->getDn();
    EXPECT_EQ(issued->getCertificate().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(shown->getCertificate(), issued->getCertificate());
    EXPECT_EQ(certificates.listSigningCertificates().get().size(), before + 1);
}

TEST_F(StandinUserDirectory, RefusesARequestThatDoesNotVerifyAndUnknownUsers)
{
    UserSignatureCertificateControllerApi certificates(client);
    auto garbage = std::make_shared<orchestrator::model::UserSignatureCertificateRequest>();
    garbage->setEmail("andres.kask@vantorel.example");
    garbage->setCertificate("-----BEGIN CERTIFICATE REQUEST-----\nAAAA\n-----END CERTIFICATE REQUEST-----\n");
    auto stranger = std::make_shared<orchestrator::model::UserSignatureCertificateRequest>();
    stranger->setEmail("nobody@example.org");
    stranger->setCertificate(makeCertificateRequestPem("Nobody"));

    // A PEM wrapper around bytes that are not a valid request gives 400. A valid request for an
    // email the server does not know gives 404.
    EXPECT_EQ(statusOf([&] { certificates.uploadCSR(garbage).get(); }), 400);
    EXPECT_EQ(statusOf([&] { certificates.uploadCSR(stranger).get(); }), 404);
    // Nothing has been uploaded for u-0004 on this test's fresh server, so showing its certificate
    // is 404.
    EXPECT_EQ(statusOf([&] { certificates.showCertificate("u-0004").get(); }), 404);
    EXPECT_EQ(statusOf([&] { certificates.csrParameters("u-9999").get(); }), 404);
}

class StandinDemoUserDirectory : public StandinUserDirectory {
protected:
    // Same fixture, but the server is started with the listed host names and the --demo argument.
    StandinDemoUserDirectory() : StandinUserDirectory(StandinOptions{{"127.0.0.1", "localhost"}, {"--demo"}}) {}
};

TEST_F(StandinDemoUserDirectory, DemoServesUsersOnlyWithABearerItIssued)
{
    UserControllerApi users(client);
    const StandinSession session = server.createSession();

    // The requests run in this order on the shared configuration the client reads. The first has
    // no Authorization key, the second carries the issued token with one extra character, and the
    // third carries the token itself.
    const int withoutBearer = statusOf([&] { users.listUsers(0, std::string("email")).get(); });
    configuration->setApiKey("Authorization", "Bearer " + session.jwt + "x");
    const int withForgedBearer = statusOf([&] { users.listUsers(0, std::string("email")).get(); });
    configuration->setApiKey("Authorization", "Bearer " + session.jwt);
    const auto page = users.listUsers(0, std::string("email")).get();

    EXPECT_EQ(withoutBearer, 401);
    EXPECT_EQ(withForgedBearer, 401);
    EXPECT_EQ(page->getData().size(), 10u);
}

}  // namespace
}  // namespace vantorel::testing
