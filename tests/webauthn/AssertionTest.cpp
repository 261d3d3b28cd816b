/*
 * Tests the assertion side of the WebAuthn wrapper against a software authenticator attached per
 * test. AssertionRequest fills fixed buffers with authenticator data, signature and credential id,
 * and the authenticator records each request it saw. The tests cover libfido2 verification with a
 * made credential's key and the stripping of the CBOR head from the authenticator data. They also
 * cover buffer-too-small reporting, how presence and verification options are passed, the mapping
 * of authenticator answers to codes, resident credentials and reuse of one record.
 */
#include "FidoChecks.h"
#include "WebauthnTest.h"

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::CtapVersion;
using vantorel::testing::Presence;
using vantorel::testing::SeenAssertionRequest;
using vantorel::testing::SoftAuthenticator;

namespace {

constexpr std::size_t BARE_AUTHENTICATOR_DATA = 37;     // rpIdHash, flags, counter
constexpr std::size_t WRAPPED_AUTHENTICATOR_DATA = 39;  // with its CBOR byte-string head

}  // namespace

// Member order matters: attached wraps authenticator and credentialId is registered with it, so
// both must exist first, which declaration order ensures.
class AssertionTest : public WebauthnTest {
protected:
    SoftAuthenticator authenticator{CtapVersion::Ctap21};
    AttachedAuthenticator attached{authenticator};
    Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
};

// A credential made through the wrapper, then an assertion through the wrapper, checked by
// libfido2 with the public key from the credential's own attestation.
TEST_F(AssertionTest, AssertionVerifiesWithTheKeyOfTheCredentialMade)
{
    CredentialRequest credential;
    ASSERT_EQ(credential.make(), WEBAUTHN_OK);
    Bytes publicKey;
    ASSERT_TRUE(fido_checks::credentialVerifiesSelf(credential.attestation.bytes(), CredentialRequest::CLIENT_DATA,
                                                    CredentialRequest::RP_ID, &publicKey));

    AssertionRequest assertion;
    assertion.allow(credential.credentialId.bytes());
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);

    EXPECT_EQ(assertion.credentialId.bytes(), credential.credentialId.bytes());
    EXPECT_TRUE(fido_checks::assertionVerifies(assertion.authenticatorData.bytes(), assertion.signature.bytes(),
                                               AssertionRequest::CLIENT_DATA, AssertionRequest::RP_ID, publicKey));
    // The same signature must fail against other client data, so the check is not passing
    // trivially.
    EXPECT_FALSE(fido_checks::assertionVerifies(assertion.authenticatorData.bytes(), assertion.signature.bytes(),
                                                CredentialRequest::CLIENT_DATA, AssertionRequest::RP_ID, publicKey));
}

TEST_F(AssertionTest, AuthenticatorDataArrivesWithoutItsCborHead)
{
    AssertionRequest assertion;
    assertion.allow(credentialId);
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);

    // 37 bytes: a 32-byte rpIdHash, one flags byte and a four-byte counter, with the first 32
    // bytes equal to the hash of the RP id.
    EXPECT_EQ(assertion.authenticatorData.buffer.len, BARE_AUTHENTICATOR_DATA);
    const Bytes rpIdHash = clientDataHash(AssertionRequest::RP_ID);
    EXPECT_EQ(Bytes(assertion.authenticatorData.storage.begin(), assertion.authenticatorData.storage.begin() + 32),
              rpIdHash);
    EXPECT_EQ(assertion.credentialId.bytes(), credentialId);
    const SeenAssertionRequest seen = authenticator.assertionRequests().back();
    EXPECT_EQ(seen.clientDataHash, clientDataHash(AssertionRequest::CLIENT_DATA));
    EXPECT_EQ(seen.rpId, AssertionRequest::RP_ID);
    EXPECT_EQ(seen.allowList, std::vector<Bytes>{credentialId});
}

TEST_F(AssertionTest, BufferTooSmallReportsTheNeededLengthAndTheRecordStaysUsable)
{
    AssertionRequest assertion;
    assertion.allow(credentialId);

    // The reported need is the wrapped 39, not the 37 delivered on success, so a caller that
    // resizes to the reported length succeeds.
    ASSERT_EQ(assertion.get(BARE_AUTHENTICATOR_DATA), WEBAUTHN_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(assertion.authenticatorData.buffer.len, WRAPPED_AUTHENTICATOR_DATA);
    EXPECT_EQ(assertion.signature.buffer.len, 512u);  // not compared yet
    EXPECT_EQ(assertion.credentialId.buffer.len, 512u);

    // The second argument sizes the signature buffer; the test only asks that the reported need
    // exceeds 8.
    ASSERT_EQ(assertion.get(512, 8), WEBAUTHN_ERR_BUFFER_TOO_SMALL);
    EXPECT_GT(assertion.signature.buffer.len, 8u);
    EXPECT_EQ(assertion.credentialId.buffer.len, 512u);

    // One byte short for the credential id reports its exact length.
    ASSERT_EQ(assertion.get(512, 512, credentialId.size() - 1), WEBAUTHN_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(assertion.credentialId.buffer.len, credentialId.size());

    // With every buffer sized to what was reported, and 80 for the signature, the same record now
    // succeeds.
    ASSERT_EQ(assertion.get(WRAPPED_AUTHENTICATOR_DATA, 80, credentialId.size()), WEBAUTHN_OK);
    EXPECT_EQ(assertion.authenticatorData.buffer.len, BARE_AUTHENTICATOR_DATA);
    EXPECT_EQ(assertion.credentialId.bytes(), credentialId);
}

// The CTAP 2.0 way: a 2.1 authenticator with token permissions gets "uv" as a token instead.
TEST_F(WebauthnTest, PresenceAndVerificationOptionsReachTheAuthenticatorAsGiven)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap20);
    authenticator.setBuiltInUserVerification(true);
    const AttachedAuthenticator attached(authenticator);
    const Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
    // Each option value maps to what the authenticator is sent: 0 omits the option, 1 sends false,
    // 2 sends true.
    const struct {
        int value;
        std::optional<bool> sent;
    } options[] = {{0, std::nullopt}, {1, false}, {2, true}};
    for (const auto& up : options) {
        for (const auto& uv : options) {
            AssertionRequest assertion;
            assertion.allow(credentialId);
            assertion.record.up = up.value;
            assertion.record.uv = uv.value;
            ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
            const SeenAssertionRequest seen = authenticator.assertionRequests().back();
            EXPECT_EQ(seen.up, up.sent) << up.value << "/" << uv.value;
            EXPECT_EQ(seen.uv, uv.sent) << up.value << "/" << uv.value;
            const std::uint8_t flags = assertion.authenticatorData.storage[32];
            // Byte 32 is the flags byte, where 0x01 is user presence and 0x04 user verification.
            // Presence is set unless explicitly turned off, and verification only when asked for;
            // e.g. up=0, uv=1 gives 0x01 set and 0x04 clear.
            EXPECT_EQ((flags & 0x01) != 0, up.value != 1);
            EXPECT_EQ((flags & 0x04) != 0, uv.value == 2);
        }
    }
}

TEST_F(WebauthnTest, AuthenticatorAnswersMapToTheirCodes)
{
    const struct {
        const char* name;
        void (*script)(SoftAuthenticator&);
        bool allowKnownCredential;
        int uv;
        int expected;
    } cases[] = {
        {"no allowed credential", [](SoftAuthenticator&) {}, false, 0, WEBAUTHN_ERR_NO_CREDENTIALS},
        {"presence timed out", [](SoftAuthenticator& a) { a.setPresence(Presence::TimedOut); }, true, 0,
         WEBAUTHN_ERR_TIMEOUT},
        {"presence denied", [](SoftAuthenticator& a) { a.setPresence(Presence::Denied); }, true, 0, WEBAUTHN_ERR_FIDO},
        {"always asks for a PIN", [](SoftAuthenticator& a) { a.requirePinForAssertions(true); }, true, 0,
         WEBAUTHN_ERR_PIN_REQUIRED},
        {"asked for verification it cannot do", [](SoftAuthenticator&) {}, true, 2, WEBAUTHN_ERR_FIDO},
    };
    for (const auto& testCase : cases) {
        SoftAuthenticator authenticator(CtapVersion::Ctap20);
        const Bytes known = authenticator.addCredential(AssertionRequest::RP_ID);
        testCase.script(authenticator);
        const AttachedAuthenticator attached(authenticator);
        AssertionRequest assertion;
        // An unknown 32-byte id makes the allow list match nothing.
        assertion.allow(testCase.allowKnownCredential ? known : Bytes(32, 0x11));
        // uv 2 asks for verification, which this authenticator was not given built in.
        assertion.record.uv = testCase.uv;
        EXPECT_EQ(assertion.get(), testCase.expected) << testCase.name;
    }
}

TEST_F(AssertionTest, EmptyAllowListFindsAResidentCredential)
{
    // The second argument makes the credential resident, which an empty allow list can find.
    const Bytes resident = authenticator.addCredential(AssertionRequest::RP_ID, true);
    AssertionRequest assertion;
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    EXPECT_EQ(assertion.credentialId.bytes(), resident);
    EXPECT_TRUE(authenticator.assertionRequests().back().allowList.empty());
}

TEST_F(AssertionTest, ARecordServesSeveralAttemptsInARow)
{
    AssertionRequest assertion;
    assertion.allow(credentialId);
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    const Bytes first = assertion.authenticatorData.bytes();
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    EXPECT_NE(assertion.authenticatorData.bytes(), first);  // the signature counter moved on
    // Both attempts reached the authenticator, so neither was answered from an earlier result.
    EXPECT_EQ(authenticator.assertionRequests().size(), 2u);
}
