// The work bound on key derivation in the two operations that parse encrypted keys: the import
// and the certificate request from a PEM key. Keys encrypted at the counts that current guidance
// recommends are read; a key that asks for more work than the bound is refused before mbed TLS
// derives anything, in every derivation.
#include "KeyDerivationIterations.h"
#include "RecordingLogTarget.h"
#include "TestPki.h"
#include "TokenKeyChecks.h"

#include <gtest/gtest.h>

#include <openssl/obj_mac.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantorel::testing::OpenSslPtr;

constexpr char ENCRYPTION_PASSWORD[] = "key password";
constexpr char REQUEST_SUBJECT[] = "CN=Derived";

struct Derivation {
    const char* name;
    int prfNid;  // NID_undef: PKCS#12 PBE
    long recommended;
    long bound;
};

const Derivation DERIVATIONS[] = {
    // A 3DES key takes two blocks of HMAC-SHA1, one of the others.
    {"PBKDF2-HMAC-SHA1", NID_hmacWithSHA1, 1'300'000, MAX_KEY_DERIVATION_WORK / (2 * PBKDF2_HMAC_SHA1_COST)},
    {"PBKDF2-HMAC-SHA256", NID_hmacWithSHA256, 600'000, MAX_KEY_DERIVATION_WORK / PBKDF2_HMAC_SHA256_COST},
    {"PBKDF2-HMAC-SHA512", NID_hmacWithSHA512, 210'000, MAX_KEY_DERIVATION_WORK / PBKDF2_HMAC_SHA512_COST},
    {"PKCS#12 PBE", NID_undef, 2'048, MAX_KEY_DERIVATION_WORK / PKCS12_PBE_COST},
};

// One RSA key, encrypted in each derivation as a tool writes it: at the recommended count, and
// at 2048 iterations with the count then changed to one above the bound (the key stays encrypted
// under 2048: a derivation at the new count would only find a wrong password). Made once: the
// recommended counts take OpenSSL a second or two.
struct EncryptedKeys {
    struct Forms {
        std::string recommended;
        std::string aboveBound;
    };

    // DER of the key encrypted at iterations; PKCS#12 PBE at OpenSSL's 2048.
    std::string encryptedDer(const Derivation& derivation, long iterations) const
    {
        return derivation.prfNid == NID_undef
                   ? encryptedPkcs8Der(key.get(), ENCRYPTION_PASSWORD, Pkcs8Encryption::Pkcs12Pbe)
                   : pbes2Pkcs8Der(key.get(), ENCRYPTION_PASSWORD, derivation.prfNid, iterations);
    }

    EncryptedKeys()
    {
        for (const Derivation& derivation : DERIVATIONS) {
            forms.push_back({pemOf(encryptedDer(derivation, derivation.recommended), "ENCRYPTED PRIVATE KEY"),
                             pemOf(withIterationCount(encryptedDer(derivation, 2048), derivation.bound + 1),
                                   "ENCRYPTED PRIVATE KEY")});
        }
        const Derivation& sha512 = DERIVATIONS[2];
        readableAboveBound = pemOf(encryptedDer(sha512, sha512.bound + 1), "ENCRYPTED PRIVATE KEY");
    }

    OpenSslPtr<EVP_PKEY> key = makeRsaKey();
    std::vector<Forms> forms;
    // PBKDF2-HMAC-SHA512 really encrypted just above the bound: without the bound, it reads.
    std::string readableAboveBound;
};

class KeyDerivationBoundTest : public SlotOperationTest {
protected:
    static void SetUpTestSuite() { s_keys = new EncryptedKeys(); }
    static void TearDownTestSuite() { std::unique_ptr<EncryptedKeys> owner(s_keys); }

    CK_RV importText(const std::string& pem, const std::string& id)
    {
        return crypto.rvImportPrivateKeyPEM(err, ENCRYPTION_PASSWORD, token.pin(), slot, "imported", id, pem.c_str());
    }

    static EncryptedKeys* s_keys;
};

EncryptedKeys* KeyDerivationBoundTest::s_keys = nullptr;

TEST_F(KeyDerivationBoundTest, KeysAtTheRecommendedCountsAreImportedAndMakeRequests)
{
    for (std::size_t index = 0; index < std::size(DERIVATIONS); ++index) {
        SCOPED_TRACE(DERIVATIONS[index].name);
        const std::string& pem = s_keys->forms[index].recommended;
        EXPECT_EQ(importText(pem, DERIVATIONS[index].name), static_cast<CK_RV>(CKR_OK)) << err;
        std::string csrPem;
        EXPECT_TRUE(crypto.bGenerateCSRFromPEMKey(REQUEST_SUBJECT, csrPem, pem, ENCRYPTION_PASSWORD));
    }
}

TEST_F(KeyDerivationBoundTest, AKeyAskingForMoreWorkIsNotParsedInEveryDerivation)
{
    std::string refused;
    errorToStr(MBEDTLS_ERR_PK_KEY_INVALID_FORMAT, refused);
    for (std::size_t index = 0; index < std::size(DERIVATIONS); ++index) {
        SCOPED_TRACE(DERIVATIONS[index].name);
        const std::string& pem = s_keys->forms[index].aboveBound;
        EXPECT_EQ(importText(pem, DERIVATIONS[index].name), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
        EXPECT_EQ(err, "Failed to read key from file.");
        // Not a wrong password, which only a derivation finds.
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().back(), (RecordingLogTarget::Record{40, refused}));

        std::string csrPem = "untouched";
        EXPECT_FALSE(crypto.bGenerateCSRFromPEMKey(REQUEST_SUBJECT, csrPem, pem, ENCRYPTION_PASSWORD));
        EXPECT_EQ(csrPem, "untouched");
    }
}

TEST_F(KeyDerivationBoundTest, AKeyThatWouldReadAboveTheBoundIsNotParsed)
{
    std::string csrPem = "untouched";
    EXPECT_FALSE(
        crypto.bGenerateCSRFromPEMKey(REQUEST_SUBJECT, csrPem, s_keys->readableAboveBound, ENCRYPTION_PASSWORD));
    EXPECT_EQ(csrPem, "untouched");
    EXPECT_EQ(importText(s_keys->readableAboveBound, "above"), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read key from file.");
}

}  // namespace
