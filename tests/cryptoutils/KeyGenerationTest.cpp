/*
 * Generates key pairs and secret keys through the crypto object, both inside an open session and
 * through a slot with a PIN, then reads the results back from the token.
 * FaultInjectingFunctionList counts token calls and makes chosen ones fail, which shows whether a
 * refusal happens before the token is touched and whether a token's return code is passed through.
 * Inspection opens its own session so the tests can check label, id, key type and usage flags on
 * the stored objects.
 */
#include "CsrChecks.h"
#include "FaultInjectingFunctionList.h"
#include "MbedTlsOwners.h"
#include "SupportedCurves.h"
#include "TokenKeyChecks.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

// Curve and size pairs that generation refuses. They are held as int so that a bare 7 can sit
// among the named curves, and each is cast to EECCurve where it is used. Two entries ask for a
// size of 0.
const std::pair<int, unsigned long> UNSUPPORTED_CURVES[] = {
    {ECC_SECP_R, 512},     {ECC_BRAINPOOL, 521}, {ECC_SECP_K, 384},   {ECC_SECP_R, 0},
    {ECC_CURVE25519, 256}, {ECC_CURVE25519, 0},  {ECC_CURVE448, 448}, {7, 256},
};

using EcGenerationTest = TokenSessionTest;

// Each supported pair must survive a round trip. It is generated on the token, its public key is
// loaded into mbed TLS, and the group must match the table. A signature from the token's private
// key must then verify against that point.
TEST_F(EcGenerationTest, EverySupportedCurveGeneratesAndItsPublicKeyReadsBack)
{
    for (const SupportedCurve& entry : SUPPORTED_CURVES) {
        SCOPED_TRACE(std::to_string(entry.curve) + "/" + std::to_string(entry.bits));
        unsigned long publicKey = 99;
        unsigned long privateKey = 99;
        ASSERT_EQ(crypto.rvGenerateEC("ec", "id", entry.curve, entry.bits, session.hSession, false, false, false, true,
                                      false, publicKey, privateKey),
                  CKR_OK);

        PkContext key;
        ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, key.get()), CKR_OK) << err;
        ASSERT_EQ(mbedtls_pk_get_type(key.get()), MBEDTLS_PK_ECKEY);
        EXPECT_EQ(mbedtls_pk_ec(*key.get())->grp.id, entry.group);
        // The point read back is the token's: OpenSSL checks a token signature with it.
        EXPECT_TRUE(tokenSignatureVerifies(session.hSession, privateKey, publicKeyPemOf(key.get())));
    }
    // No record is logged across all the supported curves.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(EcGenerationTest, UnsupportedPairsReturnGeneralErrorWithoutATokenCall)
{
    // No fault is set here, so the list only counts calls. A count of zero proves the pairs are
    // refused before any key generation reaches the token.
    FaultInjectingFunctionList faults;
    for (const auto& [curve, bits] : UNSUPPORTED_CURVES) {
        unsigned long publicKey = 99;
        unsigned long privateKey = 99;
        EXPECT_EQ(crypto.rvGenerateEC("ec", "id", static_cast<EECCurve>(curve), bits, session.hSession, true, false,
                                      true, true, false, publicKey, privateKey),
                  CKR_GENERAL_ERROR)
            << curve << "/" << bits;
    }
    EXPECT_EQ(faults.calls("C_GenerateKeyPair"), 0u);
}

TEST_F(EcGenerationTest, TheKeysCarryTheRequestedAttributes)
{
    unsigned long publicKey = 0;
    unsigned long privateKey = 0;
    // The id is built with an explicit length so its leading zero byte is kept. CKA_ID must come
    // back as both bytes.
    ASSERT_EQ(crypto.rvGenerateEC("signing key", std::string("\x00\x10", 2), ECC_SECP_R, 256, session.hSession, true,
                                  false, true, true, false, publicKey, privateKey),
              CKR_OK);
    const CK_SESSION_HANDLE s = session.hSession;
    // These are the encoded curve parameters stored for the requested ECC_SECP_R 256 pair.
    EXPECT_EQ(attributeBytes(s, publicKey, CKA_EC_PARAMS),
              (Bytes{0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}));
    for (const CK_OBJECT_HANDLE key : {publicKey, privateKey}) {
        EXPECT_EQ(attributeBytes(s, key, CKA_LABEL), bytesOf("signing key"));
        EXPECT_EQ(attributeBytes(s, key, CKA_ID), (Bytes{0x00, 0x10}));
        EXPECT_EQ(attributeNumber(s, key, CKA_KEY_TYPE), CKK_EC);
        EXPECT_TRUE(attributeTrue(s, key, CKA_TOKEN));
    }
    // The public key may only verify and the private key may only sign. The private key is also
    // sensitive, private and not extractable.
    EXPECT_TRUE(attributeTrue(s, publicKey, CKA_VERIFY));
    EXPECT_FALSE(attributeTrue(s, publicKey, CKA_ENCRYPT));
    EXPECT_FALSE(attributeTrue(s, publicKey, CKA_WRAP));
    EXPECT_FALSE(attributeTrue(s, publicKey, CKA_PRIVATE));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_SIGN));
    EXPECT_FALSE(attributeTrue(s, privateKey, CKA_DECRYPT));
    EXPECT_FALSE(attributeTrue(s, privateKey, CKA_UNWRAP));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_SENSITIVE));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_PRIVATE));
    EXPECT_FALSE(attributeTrue(s, privateKey, CKA_EXTRACTABLE));
}

using RsaGenerationTest = TokenSessionTest;

TEST_F(RsaGenerationTest, ANewPairIsHandedBackWithItsPublicKeyLoaded)
{
    unsigned long privateKey = 0;
    PkContext publicKey;
    Bytes id = {0x42};
    ASSERT_EQ(crypto.rvGenerateKeyPairCtx(session.hSession, err, "rsa key", id.data(), id.size(), 2048, true, false,
                                          privateKey, publicKey.get()),
              CKR_OK);
    // Success leaves the last provisional text in place.
    EXPECT_EQ(err, "Failed to load public key.");
    // A 256-byte modulus is the 2048 bits that were requested. An exponent of 65537 agrees with
    // the stored CKA_PUBLIC_EXPONENT of 01 00 01 checked below.
    EXPECT_EQ(mbedtls_pk_rsa(*publicKey.get())->len, 256u);
    EXPECT_EQ(mbedtls_mpi_cmp_int(&mbedtls_pk_rsa(*publicKey.get())->E, 65537), 0);
    EXPECT_TRUE(tokenSignatureVerifies(session.hSession, privateKey, publicKeyPemOf(publicKey.get())));

    const CK_SESSION_HANDLE s = session.hSession;
    // The call hands back only the private handle, so the public object is found by its id.
    // Exactly one must match.
    const std::vector<CK_OBJECT_HANDLE> publicKeys = findById(s, CKO_PUBLIC_KEY, id);
    ASSERT_EQ(publicKeys.size(), 1u);
    const CK_OBJECT_HANDLE publicObject = publicKeys[0];
    EXPECT_EQ(attributeBytes(s, publicObject, CKA_LABEL), bytesOf("rsa key"));
    EXPECT_TRUE(attributeTrue(s, publicObject, CKA_TOKEN));
    EXPECT_FALSE(attributeTrue(s, publicObject, CKA_PRIVATE));
    EXPECT_TRUE(attributeTrue(s, publicObject, CKA_ENCRYPT));
    EXPECT_TRUE(attributeTrue(s, publicObject, CKA_VERIFY));
    EXPECT_FALSE(attributeTrue(s, publicObject, CKA_WRAP));
    EXPECT_EQ(attributeBytes(s, publicObject, CKA_PUBLIC_EXPONENT), (Bytes{0x01, 0x00, 0x01}));
    EXPECT_EQ(attributeBytes(s, privateKey, CKA_ID), id);
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_TOKEN));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_PRIVATE));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_SENSITIVE));
    EXPECT_FALSE(attributeTrue(s, privateKey, CKA_EXTRACTABLE));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_DECRYPT));
    EXPECT_TRUE(attributeTrue(s, privateKey, CKA_SIGN));
    EXPECT_FALSE(attributeTrue(s, privateKey, CKA_UNWRAP));
}

TEST_F(RsaGenerationTest, AFailedGenerationIsReportedAndLogged)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_GenerateKeyPair", CKR_DEVICE_MEMORY);
    unsigned long privateKey = 7;
    PkContext publicKey;
    EXPECT_EQ(crypto.rvGenerateKeyPairCtx(session.hSession, err, "rsa key", nullptr, 0, 2048, true, false, privateKey,
                                          publicKey.get()),
              CKR_DEVICE_MEMORY);
    EXPECT_EQ(err, "Failed to generate key pair.");
    // The generation's code is logged at level 30. CKR_DEVICE_MEMORY is 0x31 in PKCS#11, which
    // appears in the record as 31.
    EXPECT_EQ(log.records(), (Records{{30, "Failed to generate RSA key pair: 31"}}));
}

using SlotKeyGenerationTest = SlotOperationTest;

TEST_F(SlotKeyGenerationTest, RsaPairComesBackAsPemWithAnEmptyText)
{
    std::string publicKeyPem;
    ASSERT_EQ(crypto.rvGenerateKeyPair(err, slot, token.pin(), "pem key", "k1", 2048, false, true, publicKeyPem),
              CKR_OK);
    // Unlike the session variant, this call leaves the error text empty when it succeeds.
    EXPECT_EQ(err, "");
    EXPECT_EQ(publicKeyPem.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u) << publicKeyPem;

    const Inspection inspect(*this);
    const std::vector<CK_OBJECT_HANDLE> privateKeys = findById(inspect.session(), CKO_PRIVATE_KEY, bytesOf("k1"));
    ASSERT_EQ(privateKeys.size(), 1u);
    // With the two flags passed as false and true, the private key is neither private nor
    // protected from export.
    EXPECT_FALSE(attributeTrue(inspect.session(), privateKeys[0], CKA_PRIVATE));
    EXPECT_TRUE(attributeTrue(inspect.session(), privateKeys[0], CKA_EXTRACTABLE));
    EXPECT_TRUE(tokenSignatureVerifies(inspect.session(), privateKeys[0], publicKeyPem));
    // The PEM returned is the same key the token holds under the label.
    EXPECT_TRUE(samePublicKey(publicKeyPem, token.token().publicKeyPem("pem key")));
}

TEST_F(SlotKeyGenerationTest, RsaPairFailuresCarryTheirTexts)
{
    std::string publicKeyPem;
    // One wrong PIN only: repeated ones could lock the token.
    EXPECT_EQ(crypto.rvGenerateKeyPair(err, slot, "000000", "pem key", "k1", 2048, false, true, publicKeyPem),
              CKR_PIN_INCORRECT);
    EXPECT_EQ(err, "Vokt Login failed.");

    FaultInjectingFunctionList faults;
    faults.failCall("C_Initialize", CKR_HOST_MEMORY);
    EXPECT_EQ(crypto.rvGenerateKeyPair(err, slot, token.pin(), "pem key", "k1", 2048, false, true, publicKeyPem),
              CKR_HOST_MEMORY);
    // An initialization failure has no final period in its text, unlike a generation failure. This
    // tells the two failing steps apart.
    EXPECT_EQ(err, "Failed to generate key pair");

    faults.failCall("C_GenerateKeyPair", CKR_DEVICE_ERROR);
    // The result is the generation's code, so the earlier C_Initialize fault no longer applies to
    // this call.
    EXPECT_EQ(crypto.rvGenerateKeyPair(err, slot, token.pin(), "pem key", "k1", 2048, false, true, publicKeyPem),
              CKR_DEVICE_ERROR);
    EXPECT_EQ(err, "Failed to generate key pair.");
    // Across the two faulted calls, C_Finalize runs exactly once. The PEM output stays empty.
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
    EXPECT_TRUE(publicKeyPem.empty());
}

TEST_F(SlotKeyGenerationTest, EcPairLandsOnTheTokenWithTheChosenFlags)
{
    // A 512-bit brainpool pair is supported. The flags passed here leave both keys not private,
    // and the private key extractable and stored on the token.
    ASSERT_EQ(
        crypto.rvGenerateECKeyPair(err, slot, token.pin(), "ec pair", "e1", ECC_BRAINPOOL, 512, true, false, true),
        CKR_OK);
    const Inspection inspect(*this);
    const std::vector<CK_OBJECT_HANDLE> publicKeys = findById(inspect.session(), CKO_PUBLIC_KEY, bytesOf("e1"));
    const std::vector<CK_OBJECT_HANDLE> privateKeys = findById(inspect.session(), CKO_PRIVATE_KEY, bytesOf("e1"));
    ASSERT_EQ(publicKeys.size(), 1u);
    ASSERT_EQ(privateKeys.size(), 1u);
    EXPECT_FALSE(attributeTrue(inspect.session(), publicKeys[0], CKA_PRIVATE));
    EXPECT_FALSE(attributeTrue(inspect.session(), privateKeys[0], CKA_PRIVATE));
    EXPECT_TRUE(attributeTrue(inspect.session(), privateKeys[0], CKA_EXTRACTABLE));
    EXPECT_TRUE(attributeTrue(inspect.session(), privateKeys[0], CKA_TOKEN));
}

TEST_F(SlotKeyGenerationTest, UnsupportedEcPairsDoNotTouchTheToken)
{
    FaultInjectingFunctionList faults;
    for (const auto& [curve, bits] : UNSUPPORTED_CURVES) {
        EXPECT_EQ(crypto.rvGenerateECKeyPair(err, slot, token.pin(), "ec", "id", static_cast<EECCurve>(curve), bits,
                                             true, true, false),
                  CKR_GENERAL_ERROR)
            << curve << "/" << bits;
    }
    // Neither initialization nor login happens, so the refusal comes before the library is opened.
    EXPECT_EQ(faults.calls("C_Initialize"), 0u);
    EXPECT_EQ(faults.calls("C_Login"), 0u);
}

TEST_F(SlotKeyGenerationTest, AesKeysOfBothSizes)
{
    // Each key size in bits maps to CKA_VALUE_LEN in bytes, for example 128 to 16.
    const std::pair<int, CK_ULONG> sizes[] = {{128, 16}, {256, 32}};
    for (const auto& [bits, valueLength] : sizes) {
        const std::string id = "aes" + std::to_string(bits);
        unsigned long keyHandle = 0;
        // The text is preset to "stale" so that the empty text checked afterwards proves a success
        // clears it.
        err = "stale";
        // The last argument is true only for 256 bits, so only that key must come back with
        // CKA_PRIVATE set.
        ASSERT_EQ(crypto.rvGenerateKey(err, slot, &keyHandle, token.pin(), "secret", id, bits, bits == 256), CKR_OK);
        EXPECT_EQ(err, "");
        EXPECT_NE(keyHandle, 0u);

        const Inspection inspect(*this);
        const std::vector<CK_OBJECT_HANDLE> keys = findById(inspect.session(), CKO_SECRET_KEY, bytesOf(id));
        ASSERT_EQ(keys.size(), 1u);
        const CK_SESSION_HANDLE s = inspect.session();
        EXPECT_EQ(attributeNumber(s, keys[0], CKA_KEY_TYPE), CKK_AES);
        EXPECT_EQ(attributeNumber(s, keys[0], CKA_VALUE_LEN), valueLength);
        EXPECT_EQ(attributeBytes(s, keys[0], CKA_LABEL), bytesOf("secret"));
        EXPECT_TRUE(attributeTrue(s, keys[0], CKA_TOKEN));
        EXPECT_EQ(attributeTrue(s, keys[0], CKA_PRIVATE), bits == 256);
        EXPECT_TRUE(attributeTrue(s, keys[0], CKA_ENCRYPT));
        EXPECT_TRUE(attributeTrue(s, keys[0], CKA_DECRYPT));
    }
}

TEST_F(SlotKeyGenerationTest, AesKeyOfAnotherSizeIsRefusedBeforeTheToken)
{
    FaultInjectingFunctionList faults;
    unsigned long keyHandle = 5;
    // A 192-bit request is refused as bad arguments. The handle is zeroed from its preset 5, and
    // no C_Initialize is made.
    EXPECT_EQ(crypto.rvGenerateKey(err, slot, &keyHandle, token.pin(), "secret", "aes", 192, true), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(err, "Failed to generate key - invalid key size.");
    EXPECT_EQ(keyHandle, 0u);
    EXPECT_EQ(faults.calls("C_Initialize"), 0u);

    faults.failCall("C_GenerateKey", CKR_DEVICE_ERROR);
    // A token failure also zeroes the handle. The token's own code is returned with a different
    // text.
    EXPECT_EQ(crypto.rvGenerateKey(err, slot, &keyHandle, token.pin(), "secret", "aes", 128, true), CKR_DEVICE_ERROR);
    EXPECT_EQ(err, "Failed to generate key.");
    EXPECT_EQ(keyHandle, 0u);
}

}  // namespace
