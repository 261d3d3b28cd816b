/*
 * Implements the shared webauthn test helpers. AssertionRequest and CredentialRequest init a
 * record in their constructors, point its required fields at static strings or at their own member
 * array, and free it in their destructors. Get and make resize fresh OutputBuffers and pass their
 * webauthn_buf views to the library. WebauthnTest initialises the library once per suite and
 * hashes client data with SHA-256.
 */
#include "WebauthnTest.h"

#include <openssl/sha.h>

#include <cstring>

// These are static, so the record's char pointers stay valid for the whole life of any request.
const char* const AssertionRequest::RP_ID = "orchestrator.vantorel.example";
const char* const AssertionRequest::CLIENT_DATA =
    R"({ "challenge": "q0vKkQ", "origin": "https://orchestrator.vantorel.example", "type": "webauthn.get" })";
// Credential requests use the same relying party as assertions, but client data of type
// webauthn.create.
const char* const CredentialRequest::RP_ID = AssertionRequest::RP_ID;
const char* const CredentialRequest::CLIENT_DATA =
    R"({ "challenge": "c3RhcnQ", "origin": "https://orchestrator.vantorel.example", "type": "webauthn.create" })";

AssertionRequest::AssertionRequest()
{
    EXPECT_EQ(webauthn_assert_init(&record), WEBAUTHN_OK);
    record.rp_id = RP_ID;
    record.client_data = CLIENT_DATA;
}

AssertionRequest::~AssertionRequest()
{
    webauthn_assert_free(&record);
}

void AssertionRequest::allow(const Bytes& id)
{
    // webauthn_buf holds a non-const pointer, so the const bytes of id are cast for the call.
    const webauthn_buf buffer{id.size(), const_cast<std::uint8_t*>(id.data())};
    ASSERT_EQ(webauthn_assert_add_cred_id(&record, &buffer), WEBAUTHN_OK);
}

int AssertionRequest::get(std::size_t authenticatorDataCapacity, std::size_t signatureCapacity,
                          std::size_t credentialIdCapacity)
{
    // Each call reallocates the three buffers zero-filled at the given capacities, so a test can
    // call get again with other sizes; bytes() returns the first buffer.len bytes.
    authenticatorData.reset(authenticatorDataCapacity);
    signature.reset(signatureCapacity);
    credentialId.reset(credentialIdCapacity);
    return webauthn_assert_get(&record, &authenticatorData.buffer, &signature.buffer, &credentialId.buffer);
}

CredentialRequest::CredentialRequest()
{
    EXPECT_EQ(webauthn_credential_init(&record), WEBAUTHN_OK);
    // user_id points into the request's own array, so it stays valid as long as the request does.
    userId.fill(0x5A);
    record.rp_id = RP_ID;
    record.rp_name = "Vantorel";
    record.client_data = CLIENT_DATA;
    record.user_id = userId.data();
    record.user_id_len = userId.size();
    record.user_name = "ana.lee@example.org";
    record.user_display_name = "Ana Lee";
}

CredentialRequest::~CredentialRequest()
{
    webauthn_credential_free(&record);
}

int CredentialRequest::make(std::size_t credentialIdCapacity, std::size_t attestationCapacity)
{
    credentialId.reset(credentialIdCapacity);
    attestation.reset(attestationCapacity);
    return webauthn_credential_make(&record, &credentialId.buffer, &attestation.buffer);
}

void WebauthnTest::SetUpTestSuite()
{
    ASSERT_EQ(webauthn_init(), WEBAUTHN_OK);
}

std::vector<std::uint8_t> WebauthnTest::clientDataHash(const char* clientData) const
{
    std::vector<std::uint8_t> hash(SHA256_DIGEST_LENGTH);
    // The hash covers strlen bytes, without the terminating null, and fills all
    // SHA256_DIGEST_LENGTH (32) bytes of the vector.
    SHA256(reinterpret_cast<const unsigned char*>(clientData), std::strlen(clientData), hash.data());
    return hash;
}
