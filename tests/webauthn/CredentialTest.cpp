/*
 * Checks credential creation against software authenticators that are attached for as long as each
 * test's `AttachedAuthenticator` lives. Each test builds a `SoftAuthenticator`, scripts how it
 * should answer, calls `CredentialRequest::make` and then compares the wrapper's outputs with what
 * the authenticator sent or now holds. Attestations are judged apart from the wrapper through
 * `fido_checks`, which hands the reply to libfido2's own verification. Failure cases check both
 * the returned code and that the output buffers keep their given lengths or contents.
 */
#include "FidoChecks.h"
#include "WebauthnTest.h"

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::CtapVersion;
using vantorel::testing::Presence;
using vantorel::testing::SoftAuthenticator;

namespace vantorel::testing {

// Gives gtest a readable name for each version in failure messages. Any value other than the two
// CTAP versions prints as "U2F".
void PrintTo(CtapVersion version, std::ostream* out)
{
    *out << (version == CtapVersion::Ctap20 ? "CTAP 2.0" : version == CtapVersion::Ctap21 ? "CTAP 2.1" : "U2F");
}

}  // namespace vantorel::testing

// Parameterised over `CtapVersion`, so the attestation test runs once for each CTAP2 variant
// instantiated below.
class CredentialTest : public WebauthnTest, public ::testing::WithParamInterface<CtapVersion> {};

// The attestation output is the reply the authenticator sent, byte for byte, and libfido2
// verifies its packed self attestation.
TEST_P(CredentialTest, AttestationIsTheAuthenticatorsReplyAndVerifiesSelf)
{
    SoftAuthenticator authenticator(GetParam());
    const AttachedAuthenticator attached(authenticator);
    CredentialRequest credential;

    ASSERT_EQ(credential.make(), WEBAUTHN_OK);

    // The attestation must match the authenticator's reply byte for byte, with nothing added or
    // stripped.
    EXPECT_EQ(credential.attestation.bytes(), authenticator.lastMakeCredentialReply());
    EXPECT_TRUE(authenticator.holdsCredential(credential.credentialId.bytes()));
    EXPECT_TRUE(fido_checks::credentialVerifiesSelf(credential.attestation.bytes(), CredentialRequest::CLIENT_DATA,
                                                    CredentialRequest::RP_ID, nullptr));
    // The same reply checked against the assertion's client data must fail, which shows the
    // verification depends on the client data hash and not just on the reply being well formed.
    EXPECT_FALSE(fido_checks::credentialVerifiesSelf(credential.attestation.bytes(), AssertionRequest::CLIENT_DATA,
                                                     CredentialRequest::RP_ID, nullptr));
    const fido_checks::ReplyMembers members = fido_checks::parseMakeCredentialReply(credential.attestation.bytes());
    EXPECT_EQ(members.format, "packed");
    // A map of three members: fmt, authData and attStmt.
    EXPECT_EQ(members.memberCount, 3u);
}

// Only `Ctap20` and `Ctap21` are instantiated, so the else branch of the name generator only ever
// produces "Ctap21".
INSTANTIATE_TEST_SUITE_P(BothCtapVersions, CredentialTest, ::testing::Values(CtapVersion::Ctap20, CtapVersion::Ctap21),
                         [](const ::testing::TestParamInfo<CtapVersion>& param) {
                             return param.param == CtapVersion::Ctap20 ? "Ctap20" : "Ctap21";
                         });

// libfido2 keeps fmt, authData and attStmt only: a member beyond them is missing from the
// rebuilt reply, which is otherwise the same.
TEST_F(WebauthnTest, ReplyMembersBeyondTheThreeAreNotKept)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap21);
    // Makes the authenticator append a fourth member, key 4 with the value false, as the checks
    // below read it from the reply's tail.
    authenticator.addExtraReplyMember(true);
    const AttachedAuthenticator attached(authenticator);
    CredentialRequest credential;

    ASSERT_EQ(credential.make(), WEBAUTHN_OK);

    Bytes sent = authenticator.lastMakeCredentialReply();
    // Rebuilds the reply the wrapper should return. The map header changes from 0xA4 to 0xA3 (four
    // members to three), and the last two bytes are dropped. This works only because the extra
    // member is encoded last.
    ASSERT_EQ(sent.front(), 0xA4);                                      // a map of four
    ASSERT_EQ(Bytes(sent.end() - 2, sent.end()), (Bytes{0x04, 0xF4}));  // 4: false
    sent.front() = 0xA3;
    sent.resize(sent.size() - 2);
    EXPECT_EQ(credential.attestation.bytes(), sent);
}

TEST_F(WebauthnTest, U2fOnlyAuthenticatorGivesAnIdAndNoAttestation)
{
    SoftAuthenticator authenticator(CtapVersion::U2fOnly);
    const AttachedAuthenticator attached(authenticator);
    CredentialRequest credential;

    ASSERT_EQ(credential.make(), WEBAUTHN_OK);

    // A U2F-only authenticator yields an id but a zero-length attestation. The 32-byte id length
    // is what this soft authenticator produces.
    EXPECT_EQ(credential.attestation.buffer.len, 0u);
    EXPECT_EQ(credential.credentialId.buffer.len, 32u);
    EXPECT_TRUE(authenticator.holdsCredential(credential.credentialId.bytes()));
}

TEST_F(WebauthnTest, CredentialBuffersTooSmallReportTheNeededLengths)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap20);
    // A 48-byte id makes a capacity of 47 exactly one byte short.
    authenticator.setCredentialIdLength(48);
    const AttachedAuthenticator attached(authenticator);

    CredentialRequest idTooSmall;
    ASSERT_EQ(idTooSmall.make(47, 1024), WEBAUTHN_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(idTooSmall.credentialId.buffer.len, 48u);
    // The id is too small, so the attestation length stays at its given capacity of 1024.
    EXPECT_EQ(idTooSmall.attestation.buffer.len, 1024u);  // not compared

    CredentialRequest attestationTooSmall;
    ASSERT_EQ(attestationTooSmall.make(48, 64), WEBAUTHN_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(attestationTooSmall.credentialId.buffer.len, 48u);
    // When only the attestation buffer is short, its length reports the full reply size needed.
    EXPECT_EQ(attestationTooSmall.attestation.buffer.len, authenticator.lastMakeCredentialReply().size());

    CredentialRequest exact;
    const std::size_t replySize = authenticator.lastMakeCredentialReply().size();
    // This call makes a new credential, whose reply can differ in length from the last one because
    // DER signatures vary. The extra two bytes give room for that, and the comparison uses the
    // newest reply.
    ASSERT_EQ(exact.make(48, replySize + 2), WEBAUTHN_OK);  // DER signatures vary by a byte or two
    EXPECT_EQ(exact.attestation.bytes(), authenticator.lastMakeCredentialReply());
}

TEST_F(WebauthnTest, CredentialAnswersMapToTheirCodes)
{
    // Each case scripts the authenticator before it is attached and sets `uv`. A `uv` of 2 is
    // refused as an argument error, not passed on.
    const struct {
        const char* name;
        void (*script)(SoftAuthenticator&);
        int uv;
        int expected;
    } cases[] = {
        {"PIN set, none given", [](SoftAuthenticator& a) { a.setPin("4711"); }, 0, WEBAUTHN_ERR_PIN_REQUIRED},
        {"presence timed out", [](SoftAuthenticator& a) { a.setPresence(Presence::TimedOut); }, 0,
         WEBAUTHN_ERR_TIMEOUT},
        {"presence denied", [](SoftAuthenticator& a) { a.setPresence(Presence::Denied); }, 0, WEBAUTHN_ERR_FIDO},
        {"unsupported option", [](SoftAuthenticator&) {}, 2, WEBAUTHN_ERR_ARG},
    };
    for (const auto& testCase : cases) {
        SoftAuthenticator authenticator(CtapVersion::Ctap20);
        testCase.script(authenticator);
        const AttachedAuthenticator attached(authenticator);
        CredentialRequest credential;
        credential.record.uv = testCase.uv;
        // Every refusal must leave the 1024 attestation bytes as they were, all zero.
        const Bytes untouched(1024, 0);
        EXPECT_EQ(credential.make(), testCase.expected) << testCase.name;
        EXPECT_EQ(credential.attestation.storage, untouched) << testCase.name;
    }
}

TEST_F(WebauthnTest, ExcludedCredentialIsReported)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap21);
    const AttachedAuthenticator attached(authenticator);
    // One credential for this relying party and one for another site on the same authenticator.
    const Bytes existing = authenticator.addCredential(CredentialRequest::RP_ID);
    const Bytes otherSite = authenticator.addCredential("other.example");

    CredentialRequest credential;
    webauthn_buf other{otherSite.size(), const_cast<std::uint8_t*>(otherSite.data())};
    // Excluding only the other site's id does not stop the credential from being made.
    ASSERT_EQ(webauthn_credential_exclude_cred_id(&credential.record, &other), WEBAUTHN_OK);
    ASSERT_EQ(credential.make(), WEBAUTHN_OK);

    webauthn_buf excluded{existing.size(), const_cast<std::uint8_t*>(existing.data())};
    // Once the exclude list also holds an id the authenticator keeps for this relying party,
    // `make` reports it as excluded.
    ASSERT_EQ(webauthn_credential_exclude_cred_id(&credential.record, &excluded), WEBAUTHN_OK);
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_EXCLUDED);
}

// The record's type is forced to ES256 and user fields are optional.
TEST_F(WebauthnTest, CredentialWithoutUserNamesIsMadeAsEs256)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap20);
    const AttachedAuthenticator attached(authenticator);
    CredentialRequest credential;
    credential.record.user_name = nullptr;
    credential.record.user_display_name = nullptr;
    credential.record.rk = 2;

    ASSERT_EQ(credential.make(), WEBAUTHN_OK);
    Bytes publicKey;
    EXPECT_TRUE(fido_checks::credentialVerifiesSelf(credential.attestation.bytes(), CredentialRequest::CLIENT_DATA,
                                                    CredentialRequest::RP_ID, &publicKey));
    // An ES256 public key as x || y is two 32-byte coordinates, 64 bytes in all.
    EXPECT_EQ(publicKey.size(), 64u);
}
