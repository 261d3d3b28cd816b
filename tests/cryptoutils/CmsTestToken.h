#pragma once

#include "RecordingLogTarget.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"
#include "TokenUnderTest.h"

#include <string>
#include <vector>

// The OpenSSL PKCS#11 engine from Debian's libengine-pkcs11-openssl.
extern const char PKCS11_ENGINE_PATH[];

// A signing key and its certificate from a test CA, on one token.
struct TokenSigner {
    vantorel::testing::OpenSslPtr<EVP_PKEY> key;
    vantorel::testing::OpenSslPtr<X509> certificate;
};

// A test CA and a token that holds an RSA signing key with a certificate from it under the id
// 01 02, reached through the stand-in module with the library left uninitialised, as the engine
// needs it. Files go into a private directory.
class CmsTestToken {
public:
    CmsTestToken();

    std::string path(const std::string& name) const;
    // The slots that hold a token, in the module's order, with the library left uninitialised.
    static std::vector<CK_SLOT_ID> tokenSlots();
    // Imports key and certificate into the token in slot under id through CCryptoUtils.
    static void importSigner(unsigned long slot, const std::string& pin, const std::vector<unsigned char>& id,
                             EVP_PKEY* key, X509* certificate);

    vantorel::testing::TemporaryDirectory directory{"cms-test"};
    TokenUnderTest token;
    vantorel::testing::OpenSslPtr<EVP_PKEY> caKey;
    vantorel::testing::OpenSslPtr<X509> caCertificate;
    TokenSigner signer;
    std::string caFile;
    const std::vector<unsigned char> id{0x01, 0x02};
};
