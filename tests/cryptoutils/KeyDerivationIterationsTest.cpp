#include "KeyDerivationIterations.h"
#include "OpenSslDeleter.h"
#include "TestPki.h"

#include <mbedtls/pk.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using vantorel::testing::OpenSslPtr;

constexpr char KEY_PASSWORD[] = "key password";
constexpr long INT_MAX_COUNT = 0x7FFFFFFF;

int checkText(const std::string& pem)
{
    // PEM goes to mbed TLS with its terminating zero counted.
    return iCheckKeyDerivationIterations(reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1);
}

int checkDer(const std::string& der)
{
    return iCheckKeyDerivationIterations(reinterpret_cast<const unsigned char*>(der.data()), der.size());
}

class KeyDerivationIterationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_key = makeRsaKey(1024).release(); }
    static void TearDownTestSuite() { OpenSslPtr<EVP_PKEY> owner(s_key); }

    static std::string encrypted(Pkcs8Encryption encryption, long iterations)
    {
        return withIterationCount(encryptedPkcs8Der(s_key, KEY_PASSWORD, encryption), iterations);
    }

    static EVP_PKEY* s_key;
};

EVP_PKEY* KeyDerivationIterationsTest::s_key = nullptr;

TEST_F(KeyDerivationIterationsTest, CountsUpToTheBoundPassAndLargerOnesAreRefusedInEveryEncryptionAndForm)
{
    struct Case {
        long iterations;
        int expected;
    };
    const Case cases[] = {
        {2048, 0},
        {MAX_KEY_DERIVATION_ITERATIONS, 0},
        {MAX_KEY_DERIVATION_ITERATIONS + 1L, MBEDTLS_ERR_PK_KEY_INVALID_FORMAT},
        {INT_MAX_COUNT, MBEDTLS_ERR_PK_KEY_INVALID_FORMAT},
    };
    for (const Pkcs8Encryption encryption : {Pkcs8Encryption::Pbes2, Pkcs8Encryption::Pkcs12Pbe}) {
        for (const Case& entry : cases) {
            SCOPED_TRACE(std::to_string(entry.iterations) +
                         (encryption == Pkcs8Encryption::Pbes2 ? " PBES2" : " PKCS#12 PBE"));
            const std::string der = encrypted(encryption, entry.iterations);
            EXPECT_EQ(checkDer(der), entry.expected);
            EXPECT_EQ(checkText(pemOf(der, "ENCRYPTED PRIVATE KEY")), entry.expected);
        }
    }
}

TEST_F(KeyDerivationIterationsTest, AnEncryptionWhoseCountCannotBeReadIsRefused)
{
    // A count below zero or past an int, and a key derivation other than PBKDF2.
    std::string otherDerivation = encrypted(Pkcs8Encryption::Pbes2, 2048);
    const std::string pbkdf2 = "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x05\x0C";
    const std::size_t at = otherDerivation.find(pbkdf2);
    ASSERT_NE(at, std::string::npos);
    otherDerivation[at + pbkdf2.size() - 1] = 0x0E;
    for (const std::string& der : {encrypted(Pkcs8Encryption::Pbes2, -1), encrypted(Pkcs8Encryption::Pkcs12Pbe, -1),
                                   encrypted(Pkcs8Encryption::Pbes2, 0x100000000L), otherDerivation}) {
        EXPECT_EQ(checkDer(der), MBEDTLS_ERR_PK_KEY_INVALID_FORMAT);
    }
}

TEST_F(KeyDerivationIterationsTest, KeysWithoutAnIterationCountPass)
{
    const std::string hugeCount = pemOf(encrypted(Pkcs8Encryption::Pbes2, INT_MAX_COUNT), "ENCRYPTED PRIVATE KEY");
    const std::string cases[] = {
        pkcs8PrivateKeyPem(s_key),
        traditionalPrivateKeyPem(s_key, KEY_PASSWORD),
        // mbed TLS parses the first key block it looks for and never reaches the encrypted one.
        traditionalPrivateKeyPem(s_key) + hugeCount,
        "no key at all",
        "",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(checkText(text), 0) << text;
    }
    EXPECT_EQ(iCheckKeyDerivationIterations(nullptr, 0), 0);
}

}  // namespace
