#include "WebauthnTest.h"

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::CtapVersion;
using vantorel::testing::SoftAuthenticator;

class AssertionTest : public WebauthnTest {};

TEST_F(AssertionTest, SmokeMakeThenAssert)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap20);
    AttachedAuthenticator attached(authenticator);
    CredentialRequest credential;
    ASSERT_EQ(credential.make(), WEBAUTHN_OK);
    AssertionRequest assertion;
    assertion.allow(credential.credentialId.bytes());
    ASSERT_EQ(assertion.get(), WEBAUTHN_OK);
    EXPECT_EQ(assertion.credentialId.bytes(), credential.credentialId.bytes());
    EXPECT_EQ(credential.attestation.bytes(), authenticator.lastMakeCredentialReply());
}
