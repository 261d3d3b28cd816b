#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <cpprest/json.h>
#include <openssl/sha.h>

#include "EcSigningKey.h"
#include "StandinOrchestrator.h"

namespace vantorel::testing {
namespace {

using Bytes = std::vector<unsigned char>;
using web::http::methods;

const std::string EMAIL = "ana.lee@example.org";
const Bytes CREDENTIAL_ID = {0xC0, 0xFF, 0xEE, 0x01, 0x02, 0x03, 0x04, 0x05};

// Maps the base64 alphabet to the URL alphabet and drops the padding. For example, the 8-byte
// credential id encodes to 12 characters ending in one '=', which leaves 11.
std::string base64Url(const Bytes& bytes)
{
    std::string text = utility::conversions::to_base64(bytes);
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    // When there is no padding, `find` returns npos, and `substr` keeps the whole text.
    return text.substr(0, text.find('='));
}

Bytes sha256(const Bytes& data)
{
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), hash.data());
    return hash;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// An assertion as an authenticator and a client make it for the stand-in's parameters; each
// test case spoils one part of it.
struct Assertion {
    Bytes authenticatorData;
    std::string clientData;
    Bytes credentialId = CREDENTIAL_ID;
    std::string challenge;
    std::string origin;
    std::string type = "webauthn.get";
    bool signatureSpoilt = false;
};

class StandinLoginTest : public ::testing::Test {
protected:
    // Every test starts with this one user registered under `EMAIL` with the public key of `key`.
    StandinLoginTest() { standin.addFidoUser(EMAIL, base64Url(CREDENTIAL_ID), key.publicKeyPem()); }

    web::json::value parameters()
    {
        return client.request(methods::GET, "/api/v1/login?email=" + web::uri::encode_data_string(EMAIL))
            .get()
            .extract_json(true)
            .get();
    }

    Assertion validAssertion()
    {
        const web::json::value answer = parameters();
        Assertion assertion;
        assertion.challenge = answer.at("challenge").as_string();
        std::string origin = answer.at("origin").as_string();
        assertion.origin = origin.substr(0, origin.size() - 1);
        // The first 32 bytes are the SHA-256 of the rpId, and five more bytes follow, for 37 in
        // all. Byte 32 is the one the presence and verification cases rewrite.
        assertion.authenticatorData = sha256(bytesOf(answer.at("rpId").as_string()));
        assertion.authenticatorData.insert(assertion.authenticatorData.end(), {0x01, 0x00, 0x00, 0x00, 0x07});
        return assertion;
    }

    web::http::status_code login(const Assertion& assertion)
    {
        // The client data is built from the struct's fields. So spoiling a field changes both the
        // bytes sent and the bytes signed.
        const std::string clientData = "{ \"challenge\": \"" + assertion.challenge + "\", \"origin\": \"" +
                                       assertion.origin + "\", \"type\": \"" + assertion.type + "\" }";
        Bytes signedData = assertion.authenticatorData;
        const Bytes clientDataHash = sha256(bytesOf(clientData));
        signedData.insert(signedData.end(), clientDataHash.begin(), clientDataHash.end());
        const EcSigningKey& signer = assertion.signatureSpoilt ? otherKey : key;
        // `signDigest` does not hash, so the SHA-256 of authenticator data plus client data hash
        // is computed here first.
        const Bytes signature = signer.signDigest(sha256(signedData));
        auto body = web::json::value::object();
        body["authenticatorData"] = web::json::value::string(base64Url(assertion.authenticatorData));
        body["clientDataJSON"] = web::json::value::string(base64Url(bytesOf(clientData)));
        body["credentialId"] = web::json::value::string(base64Url(assertion.credentialId));
        body["signature"] = web::json::value::string(base64Url(signature));
        const auto response = client.request(methods::POST, "/api/v1/login", body).get();
        if (response.status_code() == 200) {
            // The token is kept only on success, so earlier tokens survive a refused login.
            token = response.extract_json(true).get().at("token").as_string();
        }
        return response.status_code();
    }

    StandinOrchestrator standin;
    web::http::client::http_client client{standin.baseUrl()};
    EcSigningKey key;
    EcSigningKey otherKey;
    std::string token;
};

TEST_F(StandinLoginTest, ParametersNameTheAddressTheClientUsed)
{
    const web::json::value answer = parameters();
    EXPECT_EQ(answer.at("rpId").as_string(), "127.0.0.1");
    EXPECT_EQ(answer.at("origin").as_string(), standin.baseUrl() + "/");
    EXPECT_EQ(answer.at("credentials").at(0).as_string(), base64Url(CREDENTIAL_ID));
    EXPECT_FALSE(answer.at("uv").as_bool());
}

TEST_F(StandinLoginTest, VerifiedAssertionGetsATokenOnce)
{
    const Assertion assertion = validAssertion();
    EXPECT_EQ(login(assertion), 200);
    EXPECT_EQ(standin.loginVerdict(), "verified");
    // Two dots mean three dot-separated sections in the token.
    EXPECT_EQ(std::count(token.begin(), token.end(), '.'), 2);
    // Sending the same assertion again reuses a challenge that was already spent, so each
    // challenge serves a single login.
    EXPECT_EQ(login(assertion), 401);
    EXPECT_EQ(standin.loginVerdict(), "refused: challenge");
}

TEST_F(StandinLoginTest, EachSpoiltPartIsRefused)
{
    const struct {
        const char* reason;
        std::function<void(Assertion&)> spoil;
    } cases[] = {
        {"unknown credential", [](Assertion& a) { a.credentialId.back() ^= 1; }},
        {"client data type", [](Assertion& a) { a.type = "webauthn.create"; }},
        {"challenge", [](Assertion& a) { a.challenge += "A"; }},
        {"origin", [](Assertion& a) { a.origin = "https://orchestrator.vantorel.example"; }},
        {"relying party", [](Assertion& a) { a.authenticatorData[0] ^= 1; }},
        {"user not present", [](Assertion& a) { a.authenticatorData[32] = 0x00; }},
        {"authenticator data too short", [](Assertion& a) { a.authenticatorData.resize(36); }},
        {"signature", [](Assertion& a) { a.signatureSpoilt = true; }},
    };
    for (const auto& testCase : cases) {
        Assertion assertion = validAssertion();
        testCase.spoil(assertion);
        EXPECT_EQ(login(assertion), 401) << testCase.reason;
        EXPECT_EQ(standin.loginVerdict(), std::string("refused: ") + testCase.reason);
    }
}

TEST_F(StandinLoginTest, VerificationRequiredByTheParametersNeedsTheFlag)
{
    // The same user is registered again, now with verification required. The plain assertion is
    // then refused, and only setting byte 32 to 0x05 lets it through.
    standin.addFidoUser(EMAIL, base64Url(CREDENTIAL_ID), key.publicKeyPem(),
                        StandinOrchestrator::UserVerification::True);
    Assertion assertion = validAssertion();
    EXPECT_EQ(login(assertion), 401);
    EXPECT_EQ(standin.loginVerdict(), "refused: user not verified");
    assertion = validAssertion();
    assertion.authenticatorData[32] = 0x05;
    EXPECT_EQ(login(assertion), 200);
}

TEST_F(StandinLoginTest, TextsThatAreNotUnpaddedBase64UrlAreBadRequests)
{
    auto body = web::json::value::object();
    for (const char* name : {"authenticatorData", "clientDataJSON", "credentialId", "signature"}) {
        body[name] = web::json::value::string("AAAA");
    }
    // Only `credentialId` carries a '=' pad, while the "AAAA" fields are valid unpadded base64url.
    // So the 400 comes from the padding alone.
    body["credentialId"] = web::json::value::string("wP_uAQIDBAU=");
    EXPECT_EQ(client.request(methods::POST, "/api/v1/login", body).get().status_code(), 400);
}

}  // namespace
}  // namespace vantorel::testing
