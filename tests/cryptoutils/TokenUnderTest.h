#pragma once

#include "SoftHsmToken.h"
#include "cryptoutils.h"

#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

// One SoftHSM token reached through the stand-in module and g_ptr. Keys are added before
// start(); start() loads the module (once per process) and initialises it, the destructor
// finalises it again.
class TokenUnderTest {
public:
    TokenUnderTest();
    ~TokenUnderTest();
    TokenUnderTest(const TokenUnderTest&) = delete;
    TokenUnderTest& operator=(const TokenUnderTest&) = delete;

    vantorel::testing::SoftHsmToken& token();
    const std::string& pin() const;

    // Loads the module if needed, C_Initialize, finds the one slot with a token.
    void start();
    // Loads the module if needed, leaving it uninitialised (for operations that bracket a slot).
    void loadOnly();
    // Loads the module if needed and finds the one slot with a token, leaving the library
    // uninitialised again (for operations that bracket a slot or initialise it themselves).
    void findSlotOnly();
    CK_SLOT_ID slot() const;

    // Opens a logged-in read-write session into the holder; fails the test on error.
    void openSession(CCryptoUtils& crypto, ManagedSession& session);

    // A P-256 key pair made on the token through the session (much quicker than the token tools).
    void generateEcKeyPair(CK_SESSION_HANDLE session, const std::string& label, std::vector<unsigned char> id);

    // Handles of the objects of the class with this label (up to 16).
    std::vector<CK_OBJECT_HANDLE> find(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass,
                                       const std::string& label);

private:
    vantorel::testing::SoftHsmToken m_token;
    CK_SLOT_ID m_slot = 0;
    bool m_initialised = false;
};

// Handles of the objects that match the template (up to 16), found straight through g_ptr.
std::vector<CK_OBJECT_HANDLE> findObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> attributes);
