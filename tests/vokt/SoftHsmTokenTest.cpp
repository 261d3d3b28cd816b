/*
 * Tests that work on the fixture's SoftHSM token through the module from load(), each starting
 * from a logged-in user session. SetUp initialises the library, takes the one slot, opens a
 * session and logs in with the token's PIN; TearDown closes the session and finalises. findKey and
 * sign run PKCS#11 searches and signing on that session. Results are checked with OpenSSL against
 * the public keys the token exports.
 */
#include "LoaderTest.h"

#include "OpenSslDeleter.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using vantorel::testing::OpenSslPtr;
using Pkey = OpenSslPtr<EVP_PKEY>;

// Parses a PEM public key from memory; a failed parse gives an empty Pkey, which the callers
// assert on.
Pkey readPublicKey(const std::string& pem)
{
    const OpenSslPtr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

// A logged-in session on the fixture's token through the stand-in module.
class SoftHsmTokenTest : public LoaderTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(load(standinPath()), VOKT_LOADED);
        ASSERT_EQ(functionList->C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
        CK_SLOT_ID slot = 0;
        // A buffer for one slot: with more tokens present the call would not return CKR_OK, so the
        // assertion also checks there is at most one.
        CK_ULONG count = 1;
        ASSERT_EQ(functionList->C_GetSlotList(CK_TRUE, &slot, &count), static_cast<CK_RV>(CKR_OK));
        ASSERT_EQ(functionList->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session),
                  static_cast<CK_RV>(CKR_OK));
        std::string pin = token.pin();
        ASSERT_EQ(functionList->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size()),
                  static_cast<CK_RV>(CKR_OK));
    }

    void TearDown() override
    {
        functionList->C_CloseSession(session);
        functionList->C_Finalize(nullptr);
    }

    CK_OBJECT_HANDLE findKey(CK_OBJECT_CLASS keyClass, const std::string& label)
    {
        // Copied because CK_ATTRIBUTE takes a non-const pointer.
        std::string text = label;
        CK_ATTRIBUTE search[] = {{CKA_CLASS, &keyClass, sizeof(keyClass)}, {CKA_LABEL, text.data(), text.size()}};
        CK_OBJECT_HANDLE keys[2] = {};
        CK_ULONG found = 0;
        functionList->C_FindObjectsInit(session, search, 2);
        functionList->C_FindObjects(session, keys, 2, &found);
        functionList->C_FindObjectsFinal(session);
        // Anything but exactly one match, none or several, gives CK_INVALID_HANDLE; room for two
        // is asked for so that a duplicate label is noticed.
        return found == 1 ? keys[0] : CK_INVALID_HANDLE;
    }

    std::vector<unsigned char> sign(CK_MECHANISM_TYPE type, CK_OBJECT_HANDLE key, std::vector<unsigned char> data)
    {
        CK_MECHANISM mechanism = {type, nullptr, 0};
        // 512 bytes is room for the signatures made here; C_Sign writes the real length back and
        // the vector is cut to it, while any failure yields an empty vector.
        std::vector<unsigned char> signature(512);
        CK_ULONG length = signature.size();
        if (functionList->C_SignInit(session, &mechanism, key) != CKR_OK ||
            functionList->C_Sign(session, data.data(), data.size(), signature.data(), &length) != CKR_OK)
            return {};
        signature.resize(length);
        return signature;
    }

    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
};

TEST_F(SoftHsmTokenTest, EcKeySignsAndItsPublicKeyVerifies)
{
    token.generateEcKey("vantorel");
    std::vector<unsigned char> hash(SHA256_DIGEST_LENGTH);
    const std::string document = "document";
    SHA256(reinterpret_cast<const unsigned char*>(document.data()), document.size(), hash.data());

    const std::vector<unsigned char> raw = sign(CKM_ECDSA, findKey(CKO_PRIVATE_KEY, "vantorel"), hash);
    // The mechanism returns r and s concatenated, 32 bytes each for this key; OpenSSL verifies
    // DER, so they are rebuilt as an ECDSA_SIG and encoded.
    ASSERT_EQ(raw.size(), 64u);

    const OpenSslPtr<ECDSA_SIG> signature(ECDSA_SIG_new());
    // set0 hands both BIGNUMs to the signature, which frees them along with itself.
    ECDSA_SIG_set0(signature.get(), BN_bin2bn(raw.data(), 32, nullptr), BN_bin2bn(raw.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(signature.get(), &der);
    // i2d allocated der; this owner frees it at scope end.
    const OpenSslPtr<unsigned char> derOwner(der);
    ASSERT_GT(derLength, 0);

    const Pkey publicKey = readPublicKey(token.publicKeyPem("vantorel"));
    ASSERT_TRUE(publicKey);
    const OpenSslPtr<EVP_PKEY_CTX> verifier(EVP_PKEY_CTX_new(publicKey.get(), nullptr));
    ASSERT_EQ(EVP_PKEY_verify_init(verifier.get()), 1);
    // Verified over the same SHA-256 hash that was signed, since CKM_ECDSA signs the given bytes
    // without hashing them.
    EXPECT_EQ(EVP_PKEY_verify(verifier.get(), der, static_cast<std::size_t>(derLength), hash.data(), hash.size()), 1);
}

TEST_F(SoftHsmTokenTest, RsaKeyHasTheAskedSize)
{
    token.generateRsaKey("rsa-key", 2048, "02");

    const Pkey publicKey = readPublicKey(token.publicKeyPem("rsa-key"));

    ASSERT_TRUE(publicKey);
    EXPECT_EQ(EVP_PKEY_get_base_id(publicKey.get()), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(publicKey.get()), 2048);
    EXPECT_NE(findKey(CKO_PRIVATE_KEY, "rsa-key"), CK_INVALID_HANDLE);
}

// RFC 4226, appendix D: HMAC-SHA-1 of counter 0 under the test secret.
TEST_F(SoftHsmTokenTest, ImportedSecretKeyComputesTheRfcHmac)
{
    const std::string secret = "12345678901234567890";
    token.importSecretKey("hotp", std::vector<unsigned char>(secret.begin(), secret.end()), "05");

    // The HMAC input is an 8-byte counter of zero, signed with the imported key.
    const std::vector<unsigned char> mac =
        sign(CKM_SHA_1_HMAC, findKey(CKO_SECRET_KEY, "hotp"), std::vector<unsigned char>(8, 0));

    const unsigned char expected[] = {0xcc, 0x93, 0xcf, 0x18, 0x50, 0x8d, 0x94, 0x93, 0x4c, 0x64,
                                      0xb6, 0x5d, 0x8b, 0xa7, 0x66, 0x7f, 0xb7, 0xcd, 0xe4, 0xb0};
    EXPECT_EQ(mac, std::vector<unsigned char>(std::begin(expected), std::end(expected)));
}

}  // namespace
