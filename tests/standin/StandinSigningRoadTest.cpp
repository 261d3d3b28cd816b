#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <cpprest/json.h>

#include "EcSigningKey.h"
#include "StandinOrchestrator.h"
#include "TemporaryDirectory.h"

namespace vantorel::testing {
namespace {

using web::http::http_request;
using web::http::http_response;
using web::http::methods;
using web::http::client::http_client;

// A client of the road as the signing application drives it: bearer value on every call.
class RoadClient {
public:
    // An empty bearer string makes the client anonymous: no Authorization header is sent.
    RoadClient(const std::string& baseUrl, std::string bearer) : m_client(baseUrl), m_bearer(std::move(bearer)) {}

    http_response call(const web::http::method& method, const std::string& target,
                       const std::optional<web::json::value>& body = std::nullopt)
    {
        http_request request(method);
        request.set_request_uri(target);
        request.headers().add("Accept", "application/json");
        if (!m_bearer.empty()) {
            request.headers().add("Authorization", "Bearer " + m_bearer);
        }
        if (body) {
            // A JSON body goes through cpprest's JSON overload, which also sets the content type.
            request.set_body(*body);
        }
        return m_client.request(request).get();
    }

    web::json::value json(const web::http::method& method, const std::string& target,
                          const std::optional<web::json::value>& body = std::nullopt)
    {
        auto response = call(method, target, body);
        // `EXPECT` rather than `ASSERT` lets the body still be parsed after a wrong status. The
        // target is added to the failure message to name the failing call.
        EXPECT_EQ(response.status_code(), 200) << target;
        // The content type may carry parameters such as a charset, so only the substring is
        // checked.
        EXPECT_NE(response.headers().content_type().find("application/json"), std::string::npos) << target;
        // Passing true parses the body whatever content type it arrived with.
        return response.extract_json(true).get();
    }

private:
    http_client m_client;
    std::string m_bearer;
};

std::string sessionPath(const std::string& token, const std::string& action)
{
    return "/api/v1/signature-sessions/" + token + "/" + action;
}

std::vector<unsigned char> downloadHash(RoadClient& client, const std::string& token)
{
    const auto json = client.json(methods::GET, sessionPath(token, "download-document"));
    // `data` holds standard base64, which decodes to the raw hash. Tests expect 32 bytes.
    return utility::conversions::from_base64(json.at("data").as_string());
}

web::json::value signatureBody(const std::vector<unsigned char>& signature)
{
    auto body = web::json::value::object();
    // The upload uses standard base64 with padding, unlike the unpadded base64url used for login.
    body["data"] = web::json::value::string(utility::conversions::to_base64(signature));
    return body;
}

// Finds the first `name` anywhere in the URL and returns the text up to `next`, or up to the end
// when `next` is empty. Nothing is percent-decoded. For "...?token=abc&jwt=x", the name "token="
// with next "&jwt=" gives "abc".
std::string queryValue(const std::string& url, const std::string& name, const std::string& next)
{
    const auto start = url.find(name);
    if (start == std::string::npos) {
        return {};
    }
    const auto from = start + name.size();
    // If `next` is missing, `find` gives npos, and the oversized count makes `substr` take the
    // rest of the URL.
    return url.substr(from, next.empty() ? std::string::npos : url.find(next, from) - from);
}

TEST(StandinSigningRoad, WholeRoadRunsWithoutAnyScript)
{
    StandinOrchestrator standin;
    RoadClient client(standin.baseUrl(), "");

    // With no script, the update check answers an empty url.
    EXPECT_EQ(client.json(methods::GET, "/api/update?appId=vaduru&version=1.4.1").at("url").as_string(), "");
    EXPECT_EQ(client.call(methods::POST, sessionPath("abc", "accept")).status_code(), 200);
    EXPECT_TRUE(client.json(methods::GET, sessionPath("abc", "ready-for-signing")).has_field("sessionId"));
    EXPECT_EQ(downloadHash(client, "abc").size(), 32u);
    EXPECT_EQ(
        client.call(methods::POST, sessionPath("abc", "upload-signature"), signatureBody({0x30, 0x00})).status_code(),
        200);

    EXPECT_EQ(standin.signatureVerdict(), "unverified");
    const auto recorded = standin.requests();
    ASSERT_EQ(recorded.size(), 5u);
    // Requests are recorded in order of arrival, so their receive times do not decrease.
    EXPECT_LE(recorded.front().receivedAtSeconds, recorded.back().receivedAtSeconds);
}

TEST(StandinSigningRoad, SessionLookupCreationAndLoginAnswerTheirResources)
{
    StandinOrchestrator standin;
    RoadClient client(standin.baseUrl(), "");

    const auto created = client.json(methods::POST, "/api/v1/signature-sessions", web::json::value::object());
    const auto token = created.at("sessionId").as_string();
    EXPECT_FALSE(created.at("jwt").as_string().empty());

    // The `jwt` from creation serves as the bearer for looking the session up. The lookup answers
    // with the full nested session tree.
    RoadClient authorised(standin.baseUrl(), created.at("jwt").as_string());
    const auto found = authorised.json(methods::GET, "/api/v1/signature-sessions/" + token);
    EXPECT_EQ(found.at("token").as_string(), token);
    EXPECT_TRUE(found.at("document").at("folder").at("project").at("trust").has_field("organisation"));

    EXPECT_TRUE(client.json(methods::GET, "/api/v1/signature-sessions/ready-for-location").has_field("sessionId"));

    // The key is needed here only for its PEM. The credential id is given directly as base64url
    // text.
    standin.addFidoUser("user@example.org", "Y3JlZGVudGlhbA", EcSigningKey().publicKeyPem());
    const auto parameters = client.json(methods::GET, "/api/v1/login?email=user%40example.org");
    EXPECT_FALSE(parameters.at("challenge").as_string().empty());
    EXPECT_EQ(parameters.at("credentials").as_array().size(), 1u);
    // Both an empty email and an unregistered one get 400, not an empty credential list.
    EXPECT_EQ(client.call(methods::GET, "/api/v1/login?email=").status_code(), 400);
    EXPECT_EQ(client.call(methods::GET, "/api/v1/login?email=nobody%40example.org").status_code(), 400);

    auto assertion = web::json::value::object();
    for (const char* key : {"authenticatorData", "clientDataJSON", "credentialId", "signature"}) {
        assertion[key] = web::json::value::string("AAAA");
    }
    assertion["clientDataJSON"] = web::json::value::string("e30");  // {}
    // Fields that decode but do not form a valid assertion get 401. A body missing the fields gets
    // 400.
    EXPECT_EQ(client.call(methods::POST, "/api/v1/login", assertion).status_code(), 401);
    EXPECT_EQ(client.call(methods::POST, "/api/v1/login", web::json::value::object()).status_code(), 400);
}

TEST(StandinSigningRoad, CreatedSessionRefusesAnotherBearerValue)
{
    StandinOrchestrator standin;
    // `createSession` returns the session's token and the JWT that must be the bearer on its
    // calls.
    const auto session = standin.createSession();

    // A bearer that differs by one appended character is refused, just as no bearer is.
    RoadClient stranger(standin.baseUrl(), session.jwt + "x");
    RoadClient anonymous(standin.baseUrl(), "");
    RoadClient owner(standin.baseUrl(), session.jwt);

    EXPECT_EQ(stranger.call(methods::POST, sessionPath(session.token, "accept")).status_code(), 401);
    EXPECT_EQ(anonymous.call(methods::POST, sessionPath(session.token, "accept")).status_code(), 401);
    EXPECT_EQ(owner.call(methods::POST, sessionPath(session.token, "accept")).status_code(), 200);
}

TEST(StandinSigningRoad, ReadinessAnswersNotFoundUntilTheDocumentIsReady)
{
    StandinOrchestrator standin;
    // The second argument sets how many readiness polls answer 404 before 200. The empty first
    // argument gives the session no verification key.
    const auto session = standin.createSession({}, 2);
    RoadClient client(standin.baseUrl(), session.jwt);

    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        statuses.push_back(client.call(methods::GET, sessionPath(session.token, "ready-for-signing")).status_code());
    }

    EXPECT_EQ(statuses, (std::vector<int>{404, 404, 200, 200}));
}

TEST(StandinSigningRoad, UploadedSignatureIsVerifiedWithTheSessionKey)
{
    StandinOrchestrator standin;
    const EcSigningKey key;
    // The session's verification key is given as PEM text.
    const auto session = standin.createSession(key.publicKeyPem());
    RoadClient client(standin.baseUrl(), session.jwt);
    const auto hash = downloadHash(client, session.token);
    ASSERT_EQ(hash.size(), 32u);

    const auto response =
        client.call(methods::POST, sessionPath(session.token, "upload-signature"), signatureBody(key.signDigest(hash)));

    EXPECT_EQ(response.status_code(), 200);
    EXPECT_EQ(standin.signatureVerdict(), "verified");
}

TEST(StandinSigningRoad, SignatureOfAnotherKeyIsRefusedAsInvalid)
{
    StandinOrchestrator standin;
    const EcSigningKey key;
    const EcSigningKey otherKey;
    const auto session = standin.createSession(key.publicKeyPem());
    RoadClient client(standin.baseUrl(), session.jwt);
    const auto hash = downloadHash(client, session.token);

    const auto response = client.call(methods::POST, sessionPath(session.token, "upload-signature"),
                                      signatureBody(otherKey.signDigest(hash)));

    // A signature that fails against a known key gets 400 and the verdict "invalid". This differs
    // from "unverified", which is the verdict when there is no key at all.
    EXPECT_EQ(response.status_code(), 400);
    EXPECT_EQ(standin.signatureVerdict(), "invalid");
}

TEST(StandinSigningRoad, DemoModeCreatesASessionPrintsItsLaunchUrlAndVerifiesWithADerKey)
{
    TemporaryDirectory directory("vantorel-standin-test");
    const EcSigningKey key;
    const auto keyFile = directory.path() / "token-public.der";
    const auto der = key.publicKeyDer();
    // The DER bytes are written in binary mode, so the file holds them unchanged.
    std::ofstream(keyFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
    StandinOptions options;
    // `--ready-after 1` gives one 404 poll after acceptance. The key file is the DER form instead
    // of PEM.
    options.extraArguments = {"--demo", "--ready-after", "1", "--verify-key", keyFile.string()};
    StandinOrchestrator standin(options);

    const auto url = standin.launchUrl();
    // `rfind` from position 0 is a starts-with check on the launch URL's scheme and path.
    ASSERT_EQ(url.rfind("vantorel-signer://sign?token=", 0), 0u) << url;
    const auto token = queryValue(url, "token=", "&jwt=");
    const auto jwt = queryValue(url, "&jwt=", "&api=");
    // `queryValue` does not decode, so the `api` value is compared with the percent-encoded base
    // URL.
    EXPECT_EQ(queryValue(url, "&api=", ""), web::uri::encode_data_string(standin.baseUrl()));

    RoadClient client(standin.baseUrl(), jwt);
    EXPECT_EQ(client.call(methods::GET, sessionPath(token, "ready-for-signing")).status_code(), 404)
        << "not ready before acceptance";
    EXPECT_EQ(client.call(methods::POST, sessionPath(token, "accept")).status_code(), 200);
    // After acceptance, one poll still gets 404 as `--ready-after 1` sets, and the next gets 200.
    EXPECT_EQ(client.call(methods::GET, sessionPath(token, "ready-for-signing")).status_code(), 404);
    EXPECT_EQ(client.call(methods::GET, sessionPath(token, "ready-for-signing")).status_code(), 200);
    const auto hash = downloadHash(client, token);
    EXPECT_EQ(client.call(methods::POST, sessionPath(token, "upload-signature"), signatureBody(key.signDigest(hash)))
                  .status_code(),
              200);

    EXPECT_EQ(standin.signatureVerdict(), "verified");
    // A token that no session has is answered 404.
    EXPECT_EQ(client.call(methods::GET, sessionPath("unknown", "ready-for-signing")).status_code(), 404);
}

TEST(StandinSigningRoad, ServerStopsAndTrustIsRestoredWithTheFixture)
{
    // `getenv` may return null, which is kept as an empty string so it can be compared later.
    const char* before = std::getenv("SSL_CERT_FILE");
    const std::string original = before != nullptr ? before : "";
    std::string baseUrl;
    {
        StandinOrchestrator standin;
        baseUrl = standin.baseUrl();
        EXPECT_EQ(std::string(std::getenv("SSL_CERT_FILE")), standin.caFile());
    }

    const char* after = std::getenv("SSL_CERT_FILE");
    EXPECT_EQ(after != nullptr ? std::string(after) : std::string(), original);
    // The server has stopped, so a request to its old address fails in transport.
    EXPECT_THROW(http_client(baseUrl).request(methods::GET, "/api/update").get(), web::http::http_exception);
}

}  // namespace
}  // namespace vantorel::testing
