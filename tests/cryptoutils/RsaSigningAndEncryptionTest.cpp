/*
 * Tests RSA signing, encryption and decryption on the token with a fresh 2048-bit key for each
 * test. SetUp generates the key before starting the token and keeps its PEM for checks made
 * outside the token. It then opens a session and finds both key handles. Fault lists change what
 * C_Sign, C_Encrypt and C_Decrypt report. Each test then pins down the output buffer and length
 * after a failure, after a too-small buffer, and after a length the buffer cannot hold.
 */
#include "FaultInjectingFunctionList.h"
#include "OpenSslChecks.h"
#include "TokenUnderTest.h"

#include <gtest/gtest.h>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

class RsaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token.token().generateRsaKey("rsa", 2048, "30");
        publicKeyPem = token.token().publicKeyPem("rsa");
        token.start();
        token.openSession(crypto, session);
        privateKey = token.find(session.hSession, CKO_PRIVATE_KEY, "rsa").at(0);
        publicKey = token.find(session.hSession, CKO_PUBLIC_KEY, "rsa").at(0);
    }

    TokenUnderTest token;
    std::string publicKeyPem;
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    // The guard is declared after the session it closes, so it is destroyed first and the session
    // closes while the token still exists.
    SessionGuard closeSession{session};
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
    const std::vector<unsigned char> message = {'a', ' ', 's', 'e', 'c', 'r', 'e', 't', ' ', 'k', 'e', 'y'};
};

TEST_F(RsaTest, SignHsmSignsTheGivenDigestInfo)
{
    const std::vector<unsigned char> hash = sha256("document");
    const std::vector<unsigned char> digestInfo = sha256DigestInfo(hash);
    // 512 bytes is more than a 2048-bit key needs, and the call must shrink length to the real
    // 256.
    std::vector<unsigned char> signature(512);
    unsigned long length = signature.size();
    ASSERT_EQ(
        crypto.rvSignHSM(session.hSession, privateKey, digestInfo.data(), digestInfo.size(), signature.data(), &length),
        CKR_OK);
    ASSERT_EQ(length, 256u);
    signature.resize(length);
    EXPECT_TRUE(verifyRsaSha256(publicKeyPem, hash, signature));
}

TEST_F(RsaTest, SignHsmRefusesMissingArguments)
{
    unsigned char signature[256] = {};
    unsigned long length = sizeof signature;
    // A null input and a null length pointer are each refused with CKR_ARGUMENTS_BAD.
    EXPECT_EQ(crypto.rvSignHSM(session.hSession, privateKey, nullptr, 0, signature, &length), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(crypto.rvSignHSM(session.hSession, privateKey, signature, 1, signature, nullptr), CKR_ARGUMENTS_BAD);
}

TEST_F(RsaTest, SignHsmReportsNoSignatureWhenInitFails)
{
    unsigned char signature[256] = {};
    unsigned long length = sizeof signature;
    // With an invalid key handle the sign operation cannot start, and length is set to 0 rather
    // than left at 256.
    EXPECT_EQ(crypto.rvSignHSM(session.hSession, CK_INVALID_HANDLE, signature, 32, signature, &length),
              CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(length, 0u);
}

TEST_F(RsaTest, SignHsmKeepsTheCapacityWhenSigningFails)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_Sign", CKR_DEVICE_ERROR);
    unsigned char signature[256] = {};
    unsigned long length = sizeof signature;
    // This time the failure comes from C_Sign itself, and length keeps the caller's capacity.
    EXPECT_EQ(crypto.rvSignHSM(session.hSession, privateKey, signature, 32, signature, &length), CKR_DEVICE_ERROR);
    EXPECT_EQ(length, sizeof signature);
}

TEST_F(RsaTest, OaepRoundTripOnTheToken)
{
    std::vector<unsigned char> cipher;
    ASSERT_EQ(crypto.rvRSAEncrypt(CKM_RSA_PKCS_OAEP, session.hSession, publicKey, message, cipher), CKR_OK);
    // OAEP output is modulus-sized, which is 256 bytes for 2048 bits.
    EXPECT_EQ(cipher.size(), 256u);
    std::vector<unsigned char> plain;
    ASSERT_EQ(crypto.rvRSADecrypt(CKM_RSA_PKCS_OAEP, session.hSession, privateKey, cipher, plain), CKR_OK);
    EXPECT_EQ(plain, message);
}

TEST_F(RsaTest, OaepUsesSha1Mgf1Sha1AndAnEmptyLabel)
{
    // OpenSSL encrypts with SHA-1, MGF1 over SHA-1 and no label, and the token decrypts the
    // result. This pins down the OAEP parameters the utilities pass.
    const std::vector<unsigned char> cipher = rsaOaepSha1Encrypt(publicKeyPem, message);
    std::vector<unsigned char> plain;
    ASSERT_EQ(crypto.rvRSADecrypt(CKM_RSA_PKCS_OAEP, session.hSession, privateKey, cipher, plain), CKR_OK);
    EXPECT_EQ(plain, message);
}

TEST_F(RsaTest, OtherMechanismsPassNoParameter)
{
    std::vector<unsigned char> cipher;
    // Plain CKM_RSA_PKCS takes no mechanism parameter, and the round trip still succeeds.
    ASSERT_EQ(crypto.rvRSAEncrypt(CKM_RSA_PKCS, session.hSession, publicKey, message, cipher), CKR_OK);
    std::vector<unsigned char> plain;
    ASSERT_EQ(crypto.rvRSADecrypt(CKM_RSA_PKCS, session.hSession, privateKey, cipher, plain), CKR_OK);
    EXPECT_EQ(plain, message);
}

TEST_F(RsaTest, AFailedInitLeavesTheOutputUntouched)
{
    std::vector<unsigned char> output = {1, 2, 3};
    EXPECT_EQ(crypto.rvRSADecrypt(CKM_RSA_PKCS_OAEP, session.hSession, CK_INVALID_HANDLE, message, output),
              CKR_OBJECT_HANDLE_INVALID);
    // When init fails, the call returns without touching the output.
    EXPECT_EQ(output, (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(RsaTest, ATooSmallBufferReportsTheNeededLength)
{
    std::vector<unsigned char> cipher;
    ASSERT_EQ(crypto.rvRSAEncrypt(CKM_RSA_PKCS_OAEP, session.hSession, publicKey, message, cipher), CKR_OK);
    FaultInjectingFunctionList faults;
    // Decrypt reports CKR_BUFFER_TOO_SMALL with 2048, and the output is resized to that needed
    // length.
    faults.overrideOutputLength("C_Decrypt", 2048, CKR_BUFFER_TOO_SMALL);
    std::vector<unsigned char> plain = {9};
    EXPECT_EQ(crypto.rvRSADecrypt(CKM_RSA_PKCS_OAEP, session.hSession, privateKey, cipher, plain),
              CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(plain.size(), 2048u);
}

TEST_F(RsaTest, AFailedDecryptionGivesNoOutput)
{
    // 256 bytes of 0x42 are no valid OAEP block, so decryption fails and the one byte already in
    // the output is removed.
    std::vector<unsigned char> cipher(256, 0x42);
    std::vector<unsigned char> plain = {9};
    const CK_RV rv = crypto.rvRSADecrypt(CKM_RSA_PKCS_OAEP, session.hSession, privateKey, cipher, plain);
    EXPECT_NE(rv, CKR_OK);
    EXPECT_TRUE(plain.empty());
}

TEST_F(RsaTest, AFailureWithAnyReportedLengthGivesNoOutput)
{
    FaultInjectingFunctionList faults;
    // A failure empties the output even when the reported length is 100000.
    faults.overrideOutputLength("C_Encrypt", 100000, CKR_DEVICE_ERROR);
    std::vector<unsigned char> cipher = {9};
    EXPECT_EQ(crypto.rvRSAEncrypt(CKM_RSA_PKCS_OAEP, session.hSession, publicKey, message, cipher), CKR_DEVICE_ERROR);
    EXPECT_TRUE(cipher.empty());
}

TEST_F(RsaTest, SuccessWithALengthBeyondTheBufferIsRefused)
{
    FaultInjectingFunctionList faults;
    // A success that claims 5000 bytes is turned into CKR_FUNCTION_FAILED, because that length
    // goes past the buffer.
    faults.overrideOutputLength("C_Encrypt", 5000, CKR_OK);
    std::vector<unsigned char> cipher;
    EXPECT_EQ(crypto.rvRSAEncrypt(CKM_RSA_PKCS_OAEP, session.hSession, publicKey, message, cipher),
              CKR_FUNCTION_FAILED);
    EXPECT_TRUE(cipher.empty());
}

}  // namespace
