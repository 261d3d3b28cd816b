#include "BoundedCall.h"
#include "KeyDerivationIterations.h"
#include "MbedTlsOwners.h"
#include "OpenSslDeleter.h"
#include "TestPki.h"

#include <mbedtls/pk.h>
#include <mbedtls/pkcs5.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <stdexcept>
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

constexpr int REFUSED = MBEDTLS_ERR_PK_KEY_INVALID_FORMAT;

// The last bytes of the OIDs of PBKDF2's pseudo-random functions (1.2.840.113549.2.x) and of
// PKCS#12's PBEs (1.2.840.113549.1.12.1.x).
constexpr char HMAC_WITH_MD5 = 0x06;
constexpr char HMAC_WITH_SHA1 = 0x07;
constexpr char HMAC_WITH_SHA224 = 0x08;
constexpr char HMAC_WITH_SHA384 = 0x0A;
constexpr char HMAC_WITH_SHA512 = 0x0B;
constexpr char PBE_WITH_SHA1_AND_128_BIT_RC4 = 0x01;

// The encrypted key with the OID that begins with arc (and ends in one more byte) ending in last.
std::string withOidEnding(std::string der, const std::string& arc, char last)
{
    const std::size_t at = der.find(arc);
    if (at == std::string::npos) {
        throw std::runtime_error("no such OID in the key");
    }
    der[at + arc.size()] = last;
    return der;
}

// PBES2 as OpenSSL 3 writes it names HMAC-SHA256 (1.2.840.113549.2.9) explicitly.
std::string withPrf(const std::string& der, char last)
{
    return withOidEnding(der, std::string("\x06\x08\x2A\x86\x48\x86\xF7\x0D\x02", 9), last);
}

std::string withPkcs12Pbe(const std::string& der, char last)
{
    return withOidEnding(der, std::string("\x06\x0A\x2A\x86\x48\x86\xF7\x0D\x01\x0C\x01", 11), last);
}

class KeyDerivationIterationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_key = makeRsaKey(1024).release(); }
    static void TearDownTestSuite() { OpenSslPtr<EVP_PKEY> owner(s_key); }

    static std::string encrypted(Pkcs8Encryption encryption, long iterations)
    {
        return withIterationCount(encryptedPkcs8Der(s_key, KEY_PASSWORD, encryption), iterations);
    }

    static std::string aesEncrypted()
    {
        const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
        EXPECT_EQ(i2d_PKCS8PrivateKey_bio(bio.get(), s_key, EVP_aes_256_cbc(), KEY_PASSWORD,
                                          static_cast<int>(sizeof KEY_PASSWORD - 1), nullptr, nullptr),
                  1);
        return memoryText(bio.get());
    }

    static EVP_PKEY* s_key;
};

EVP_PKEY* KeyDerivationIterationsTest::s_key = nullptr;

// The most iterations of a derivation whose iteration costs iterationCost for each of blocks.
long maxIterations(long long iterationCost, long long blocks)
{
    return static_cast<long>(MAX_KEY_DERIVATION_WORK / (iterationCost * blocks));
}

TEST_F(KeyDerivationIterationsTest, WorkUpToTheBoundPassesAndMoreIsRefusedInEveryDerivationAndForm)
{
    struct Case {
        const char* derivation;
        std::string encrypted;  // at 2048 iterations
        long iterations;
        int expected;
    };
    const std::string sha256 = encrypted(Pkcs8Encryption::Pbes2, 2048);
    const std::string sha1 = withPrf(sha256, HMAC_WITH_SHA1);
    const std::string sha224 = withPrf(sha256, HMAC_WITH_SHA224);
    const std::string sha384 = withPrf(sha256, HMAC_WITH_SHA384);
    const std::string sha512 = withPrf(sha256, HMAC_WITH_SHA512);
    const std::string pkcs12 = encrypted(Pkcs8Encryption::Pkcs12Pbe, 2048);
    // PBKDF2 derives a 3DES key (24 bytes) in two blocks of HMAC-SHA1, in one of the others.
    const long sha1Bound = maxIterations(PBKDF2_HMAC_SHA1_COST, 2);
    const long sha224Bound = maxIterations(PBKDF2_HMAC_SHA224_COST, 1);
    const long sha256Bound = maxIterations(PBKDF2_HMAC_SHA256_COST, 1);
    const long sha384Bound = maxIterations(PBKDF2_HMAC_SHA384_COST, 1);
    const long sha512Bound = maxIterations(PBKDF2_HMAC_SHA512_COST, 1);
    const long pkcs12Bound = maxIterations(PKCS12_PBE_COST, 1);
    const Case cases[] = {
        // The counts that current guidance recommends.
        {"PBKDF2-HMAC-SHA1", sha1, 1'300'000, 0},
        {"PBKDF2-HMAC-SHA256", sha256, 600'000, 0},
        {"PBKDF2-HMAC-SHA512", sha512, 210'000, 0},
        {"PKCS#12 PBE", pkcs12, 2'048, 0},
        // At the bound and just above it.
        {"PBKDF2-HMAC-SHA1", sha1, sha1Bound, 0},
        {"PBKDF2-HMAC-SHA1", sha1, sha1Bound + 1, REFUSED},
        {"PBKDF2-HMAC-SHA224", sha224, sha224Bound, 0},
        {"PBKDF2-HMAC-SHA224", sha224, sha224Bound + 1, REFUSED},
        {"PBKDF2-HMAC-SHA256", sha256, sha256Bound, 0},
        {"PBKDF2-HMAC-SHA256", sha256, sha256Bound + 1, REFUSED},
        {"PBKDF2-HMAC-SHA384", sha384, sha384Bound, 0},
        {"PBKDF2-HMAC-SHA384", sha384, sha384Bound + 1, REFUSED},
        {"PBKDF2-HMAC-SHA512", sha512, sha512Bound, 0},
        {"PBKDF2-HMAC-SHA512", sha512, sha512Bound + 1, REFUSED},
        {"PKCS#12 PBE", pkcs12, pkcs12Bound, 0},
        {"PKCS#12 PBE", pkcs12, pkcs12Bound + 1, REFUSED},
        // mbed TLS runs the 128-bit RC4 one of PKCS#12 too.
        {"PKCS#12 PBE with RC4", withPkcs12Pbe(pkcs12, PBE_WITH_SHA1_AND_128_BIT_RC4), pkcs12Bound + 1, REFUSED},
        {"PKCS#12 PBE", pkcs12, INT_MAX_COUNT, REFUSED},
    };
    // The bound is about four times the dearest recommended derivation, some five seconds.
    EXPECT_EQ(sha1Bound, 4 * 1'300'000);
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.derivation) + " at " + std::to_string(entry.iterations));
        const std::string der = withIterationCount(entry.encrypted, entry.iterations);
        EXPECT_EQ(checkDer(der), entry.expected);
        EXPECT_EQ(checkText(pemOf(der, "ENCRYPTED PRIVATE KEY")), entry.expected);
    }
}

TEST_F(KeyDerivationIterationsTest, AFunctionOrCipherThatMbedTlsDoesNotKnowDerivesNothingAndPasses)
{
    // OpenSSL 3's default encryption (AES-256-CBC) and HMAC-MD5: mbed TLS says itself that it does
    // not read them, before it derives anything, whatever the count.
    const std::string aes = withIterationCount(aesEncrypted(), INT_MAX_COUNT);
    const std::string md5 =
        withIterationCount(withPrf(encrypted(Pkcs8Encryption::Pbes2, 2048), HMAC_WITH_MD5), INT_MAX_COUNT);
    for (const std::string& der : {aes, md5}) {
        const std::string pem = pemOf(der, "ENCRYPTED PRIVATE KEY");
        EXPECT_EQ(checkDer(der), 0);
        EXPECT_EQ(checkText(pem), 0);
        const auto parsed = resultWithin([pem] {
            PkContext key;
            return mbedtls_pk_parse_key(key.get(), reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1,
                                        reinterpret_cast<const unsigned char*>(KEY_PASSWORD), sizeof KEY_PASSWORD - 1);
        });
        ASSERT_TRUE(parsed.has_value()) << "still deriving the key after " << CALL_LIMIT.count() << " s";
        EXPECT_EQ(*parsed, MBEDTLS_ERR_PKCS5_FEATURE_UNAVAILABLE);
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
