/*
 * Checks how the wrapper walks the attached authenticators: which one it asks, whose answer stands
 * when several answer, and that every request starts a new walk. `webauthn::setWalkObserver`
 * installs a callback that runs once for each walk. `WalkCounter` uses it to count walks, and the
 * last test uses it to attach an authenticator partway through. Each test clears the observer
 * afterwards, because the callbacks capture objects that live only for that test.
 */
#include "DeviceSeam.h"
#include "WebauthnTest.h"

#include <memory>

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::CtapVersion;
using vantorel::testing::Presence;
using vantorel::testing::SoftAuthenticator;

namespace {

// Counts the wrapper's walks over the devices while it lives.
class WalkCounter {
public:
    // The lambda captures `this`, which is why copying is deleted below: a copy would leave the
    // callback counting into the original.
    WalkCounter()
    {
        webauthn::setWalkObserver([this] { ++walks; });
    }
    // Clears the observer so the callback cannot run after this counter is destroyed.
    ~WalkCounter() { webauthn::setWalkObserver({}); }
    WalkCounter(const WalkCounter&) = delete;
    WalkCounter& operator=(const WalkCounter&) = delete;

    int walks = 0;
};

}  // namespace

// libfido2 finds no HID authenticator on this machine: the real "nothing plugged in" case.
TEST_F(WebauthnTest, NoAuthenticatorAtAll)
{
    const WalkCounter counter;
    AssertionRequest assertion;
    CredentialRequest credential;
    const Bytes untouched(512, 0);

    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_NO_DEVICE);
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_NO_DEVICE);
    EXPECT_EQ(assertion.signature.storage, untouched);
    // One walk for each request: the assertion and the credential each walked the devices once,
    // even though nothing was found.
    EXPECT_EQ(counter.walks, 2);
}

TEST_F(WebauthnTest, AssertionComesFromWhicheverAuthenticatorHoldsTheCredential)
{
    // Runs once with each authenticator holding the credential, to show that attach order decides
    // who is asked first.
    for (const bool firstHoldsIt : {true, false}) {
        SoftAuthenticator first(CtapVersion::Ctap20);
        SoftAuthenticator second(CtapVersion::Ctap21);
        SoftAuthenticator& holder = firstHoldsIt ? first : second;
        const Bytes credentialId = holder.addCredential(AssertionRequest::RP_ID);
        const AttachedAuthenticator attachedFirst(first);
        const AttachedAuthenticator attachedSecond(second);

        AssertionRequest assertion;
        assertion.allow(credentialId);
        ASSERT_EQ(assertion.get(), WEBAUTHN_OK) << firstHoldsIt;
        EXPECT_EQ(assertion.credentialId.bytes(), credentialId);
        // The first authenticator is always asked once. The second is asked only when the first
        // lacks the credential, so the walk stops at the first success.
        EXPECT_EQ(first.assertionRequests().size(), 1u);
        EXPECT_EQ(second.assertionRequests().size(), firstHoldsIt ? 0u : 1u);
    }
}

// Without an assertion the last authenticator asked has the last word.
TEST_F(WebauthnTest, WithoutAssertionTheLastAuthenticatorsAnswerStands)
{
    // Each case scripts both authenticators, and `expected` also chooses the allow list below.
    // Traced: the second fails to open, so FIDO; the first times out, then the second lacks it, so
    // NO_CREDENTIALS; the second times out last, so TIMEOUT; the second wants a PIN, so
    // PIN_REQUIRED.
    const struct {
        const char* name;
        void (*scriptFirst)(SoftAuthenticator&);
        void (*scriptSecond)(SoftAuthenticator&);
        int expected;
    } cases[] = {
        {"first lacks it, second cannot be opened", [](SoftAuthenticator&) {},
         [](SoftAuthenticator& a) { a.setOpenFails(true); }, WEBAUTHN_ERR_FIDO},
        {"first times out, second lacks it", [](SoftAuthenticator& a) { a.setPresence(Presence::TimedOut); },
         [](SoftAuthenticator&) {}, WEBAUTHN_ERR_NO_CREDENTIALS},
        {"first lacks it, second times out", [](SoftAuthenticator&) {},
         [](SoftAuthenticator& a) { a.setPresence(Presence::TimedOut); }, WEBAUTHN_ERR_TIMEOUT},
        {"first cannot be opened, second wants a PIN", [](SoftAuthenticator& a) { a.setOpenFails(true); },
         [](SoftAuthenticator& a) { a.requirePinForAssertions(true); }, WEBAUTHN_ERR_PIN_REQUIRED},
    };
    for (const auto& testCase : cases) {
        SoftAuthenticator first(CtapVersion::Ctap20);
        SoftAuthenticator second(CtapVersion::Ctap21);
        const Bytes onlyOnFirst = first.addCredential(AssertionRequest::RP_ID);
        const Bytes onlyOnSecond = second.addCredential(AssertionRequest::RP_ID);
        testCase.scriptFirst(first);
        testCase.scriptSecond(second);
        const AttachedAuthenticator attachedFirst(first);
        const AttachedAuthenticator attachedSecond(second);

        AssertionRequest assertion;
        // The first authenticator times out on its own credential; otherwise neither has one.
        assertion.allow(testCase.expected == WEBAUTHN_ERR_NO_CREDENTIALS ? onlyOnFirst : Bytes(16, 0x42));
        // In these two cases the second authenticator must reach its own presence or PIN answer,
        // so its credential is allowed too.
        if (testCase.expected == WEBAUTHN_ERR_TIMEOUT || testCase.expected == WEBAUTHN_ERR_PIN_REQUIRED) {
            assertion.allow(onlyOnSecond);
        }
        EXPECT_EQ(assertion.get(), testCase.expected) << testCase.name;
    }
}

TEST_F(WebauthnTest, CredentialIsMadeOnTheFirstAuthenticatorThatOpens)
{
    SoftAuthenticator unopenable(CtapVersion::Ctap21);
    unopenable.setOpenFails(true);
    SoftAuthenticator first(CtapVersion::Ctap20);
    SoftAuthenticator second(CtapVersion::Ctap21);
    // The authenticator that cannot be opened is attached first, so the walk has to skip past it.
    const AttachedAuthenticator attachedUnopenable(unopenable);
    const AttachedAuthenticator attachedFirst(first);
    const AttachedAuthenticator attachedSecond(second);

    CredentialRequest credential;
    ASSERT_EQ(credential.make(), WEBAUTHN_OK);
    EXPECT_TRUE(first.holdsCredential(credential.credentialId.bytes()));
    // The second authenticator is never asked once the first one that opens has answered.
    EXPECT_EQ(second.makeCredentialRequests(), 0u);

    // The first that opens answers for all, even with a refusal.
    first.setPresence(Presence::TimedOut);
    // Even a timeout from the first authenticator that opens stands, and the second is still not
    // tried.
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_TIMEOUT);
    EXPECT_EQ(second.makeCredentialRequests(), 0u);
}

TEST_F(WebauthnTest, NoAuthenticatorOpensForACredential)
{
    SoftAuthenticator unopenable(CtapVersion::Ctap21);
    unopenable.setOpenFails(true);
    const AttachedAuthenticator attached(unopenable);

    CredentialRequest credential;
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_FIDO);
    // On failure both lengths stay at their given capacities of 512 and 1024.
    EXPECT_EQ(credential.credentialId.buffer.len, 512u);
    EXPECT_EQ(credential.attestation.buffer.len, 1024u);
}

// An authenticator plugged in between two walks is found by the second.
TEST_F(WebauthnTest, AuthenticatorPluggedInBetweenWalksIsFound)
{
    SoftAuthenticator authenticator(CtapVersion::Ctap21);
    const Bytes credentialId = authenticator.addCredential(AssertionRequest::RP_ID);
    std::unique_ptr<AttachedAuthenticator> attached;
    int walks = 0;
    // The observer attaches the authenticator during the second walk. The second `get` succeeding
    // shows that the observer runs before that walk looks for devices.
    webauthn::setWalkObserver([&] {
        if (++walks == 2) {
            attached = std::make_unique<AttachedAuthenticator>(authenticator);
        }
    });

    AssertionRequest assertion;
    assertion.allow(credentialId);
    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_NO_DEVICE);
    EXPECT_EQ(assertion.get(), WEBAUTHN_OK);
    // Cleared because the lambda captures locals by reference.
    webauthn::setWalkObserver({});
}
