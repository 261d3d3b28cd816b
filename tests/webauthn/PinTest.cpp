/*
 * Checks PIN handling under both PIN protocols. A correct PIN sets the user-verified flag for both
 * credentials and assertions, while a wrong PIN costs retries until the PIN is blocked. The
 * remaining tests cover a PIN offered to an authenticator without one, a refused PIN not being
 * passed on to other authenticators, and an assertion without a PIN giving presence only.
 * `SoftAuthenticator` records retries, PIN checks and assertion requests, and the tests inspect
 * those records afterwards.
 */
#include "FidoChecks.h"
#include "WebauthnTest.h"

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::CtapVersion;
using vantorel::testing::SoftAuthenticator;

namespace {

// One PIN shared by all tests, so a test that gives a different one is clearly offering a wrong
// PIN.
const char* const PIN = "4711-blue";

struct PinCase {
    CtapVersion version;
    std::int64_t protocol;  // the PIN protocol libfido2 chooses for it
};

// Names each case in failure messages by its expected PIN protocol.
void PrintTo(const PinCase& pinCase, std::ostream* out)
{
    *out << "PIN protocol " << pinCase.protocol;
}

class PinProtocolTest : public WebauthnTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinProtocolTest, RightPinVerifiesTheUserForCredentialAndAssertion)
{
    SoftAuthenticator authenticator(GetParam().version);
    authenticator.setPin(PIN);
    const AttachedAuthenticator attached(authenticator);

    CredentialRequest credential;
    credential.record.pin = PIN;
    ASSERT_EQ(credential.make(), WEBAUTHN_OK);
    // The protocol libfido2 negotiated must match the one expected for this authenticator version:
    // 1 for CTAP 2.0, 2 for CTAP 2.1.
    EXPECT_EQ(authenticator.lastPinProtocol(), GetParam().protocol);
    const fido_checks::ReplyMembers made = fido_checks::parseMakeCredentialReply(credential.attestation.bytes());
    // Byte 32 of authenticator data is the flags byte, after the 32-byte relying party id hash.
    // The 0x04 bit there is user verified.
    EXPECT_NE(made.authenticatorData.at(32) & 0x04, 0);

    AssertionRequest assertion;
    assertion.allow(credential.credentialId.bytes());
    assertion.record.pin = PIN;
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    EXPECT_NE(assertion.authenticatorData.storage[32] & 0x04, 0);
    const auto seen = authenticator.assertionRequests().back();
    EXPECT_TRUE(seen.pinUvAuthParam);
    EXPECT_EQ(seen.pinUvAuthProtocol, GetParam().protocol);
    // A correct PIN costs no retries, leaving 8.
    EXPECT_EQ(authenticator.pinRetries(), 8);
}

TEST_P(PinProtocolTest, WrongPinCostsOneRetryAndBlocksAtTheLast)
{
    SoftAuthenticator authenticator(GetParam().version);
    // Two retries: the first wrong PIN leaves 1, the second blocks the PIN (0 left). After that
    // even the correct PIN is refused, and no assertion request ever reaches the authenticator.
    authenticator.setPin(PIN, 2);
    const Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
    const AttachedAuthenticator attached(authenticator);
    AssertionRequest assertion;
    assertion.allow(credentialId);
    assertion.record.pin = "0000";

    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_FIDO);  // PIN invalid
    EXPECT_EQ(authenticator.pinRetries(), 1);
    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_FIDO);  // PIN blocked
    EXPECT_EQ(authenticator.pinRetries(), 0);
    assertion.record.pin = PIN;
    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_FIDO);  // still blocked
    EXPECT_TRUE(authenticator.assertionRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(BothPinProtocols, PinProtocolTest,
                         ::testing::Values(PinCase{CtapVersion::Ctap20, 1}, PinCase{CtapVersion::Ctap21, 2}),
                         [](const ::testing::TestParamInfo<PinCase>& param) {
                             return "Protocol" + std::to_string(param.param.protocol);
                         });

TEST_F(WebauthnTest, PinForAnAuthenticatorWithoutOne)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap21);
    const Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
    const AttachedAuthenticator attached(authenticator);

    AssertionRequest assertion;
    assertion.allow(credentialId);
    assertion.record.pin = PIN;
    // The same PIN-without-a-PIN situation is reported as `PIN_NOT_SET` for an assertion but only
    // as the generic FIDO error for a credential.
    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_PIN_NOT_SET);

    CredentialRequest credential;
    credential.record.pin = PIN;
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_FIDO);
}

// Authenticators have PINs of their own: once one refuses the PIN, offering it to the next
// would only burn that one's retries.
TEST_F(WebauthnTest, RefusedPinIsNotOfferedToFurtherAuthenticators)
{
    // With 1 retry left, the single wrong try also blocks the first authenticator's PIN.
    for (const int retriesLeft : {5, 1}) {
        SoftAuthenticator first(CtapVersion::Ctap20);
        first.setPin("1234", retriesLeft);
        SoftAuthenticator second(CtapVersion::Ctap21);
        second.setPin(PIN);
        const Bytes credentialId = second.addCredential(AssertionRequest::RP_ID);
        const AttachedAuthenticator attachedFirst(first);
        const AttachedAuthenticator attachedSecond(second);

        AssertionRequest assertion;
        assertion.allow(credentialId);
        assertion.record.pin = PIN;
        EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_FIDO) << retriesLeft;  // invalid, then blocked

        EXPECT_EQ(first.pinRetries(), retriesLeft - 1);
        // The second authenticator, which holds the credential and knows the PIN, never has a PIN
        // checked or an assertion requested.
        EXPECT_EQ(second.pinChecks(), 0u);
        EXPECT_EQ(second.pinRetries(), 8);
        EXPECT_TRUE(second.assertionRequests().empty());
    }
}

TEST_F(WebauthnTest, AssertionWithoutPinOnAPinDeviceHasPresenceOnly)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap21);
    authenticator.setPin(PIN);
    const Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
    const AttachedAuthenticator attached(authenticator);

    AssertionRequest assertion;
    assertion.allow(credentialId);
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    // The 0x05 mask covers user present (0x01) and user verified (0x04). The result must show
    // presence set and verification clear.
    EXPECT_EQ(assertion.authenticatorData.storage[32] & 0x05, 0x01);
    EXPECT_EQ(authenticator.pinChecks(), 0u);
}

}  // namespace
