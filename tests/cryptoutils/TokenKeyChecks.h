#pragma once

#include "RecordingLogTarget.h"
#include "TokenUnderTest.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>
#include <mbedtls/pk.h>
#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;
using Records = std::vector<RecordingLogTarget::Record>;

Bytes bytesOf(const std::string& text);

// Attribute values read straight from the token.
Bytes attributeBytes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);
bool attributeTrue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);
CK_ULONG attributeNumber(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);

// Objects of the class with this CKA_ID (up to 16).
std::vector<CK_OBJECT_HANDLE> findById(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass, const Bytes& id);

// The public key of a loaded mbed TLS context as PEM (SubjectPublicKeyInfo).
std::string publicKeyPemOf(mbedtls_pk_context* key);

// Signs the SHA-256 hash of a text on the token with the private key (ECDSA, or PKCS #1 v1.5
// for RSA) and checks the signature with OpenSSL against the PEM public key.
bool tokenSignatureVerifies(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE privateKey, const std::string& publicKeyPem);

// A public key object made from a template, on the token, for loading tests.
CK_OBJECT_HANDLE createObject(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> attributes);

// Operations that take a slot and a PIN initialise the library themselves: the token starts
// uninitialised here, and inspect() opens a logged-in session afterwards to look at the result.
class SlotOperationTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A logged-in read-write session while it lives (C_Initialize ... C_Finalize).
    class Inspection {
    public:
        explicit Inspection(SlotOperationTest& test);
        ~Inspection();
        Inspection(const Inspection&) = delete;
        Inspection& operator=(const Inspection&) = delete;
        CK_SESSION_HANDLE session() const { return m_session.hSession; }

    private:
        ManagedSession m_session{0, true};
    };

    TokenUnderTest token;
    CK_SLOT_ID slot = 0;
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    std::string err;
};

// A logged-in read-write session on a started token.
class TokenSessionTest : public ::testing::Test {
protected:
    void SetUp() override;

    TokenUnderTest token;
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    ManagedSession session{0, true};
    SessionGuard closeSession{session};
    std::string err;
};
