/*
 * Drives CCryptoUtils::rvSignECDSA end to end against a token holding one EC key pair. Each test
 * calls open to generate the key, start the token, open a session and look up the private key
 * handle. It then signs a hash and checks the DER result with OpenSSL against the public key. The
 * parameterised cases use FaultInjectingFunctionList to make one PKCS#11 call fail or report a
 * wrong output length. They check both the returned CK_RV and the EcdsaFailure that names the
 * failing step.
 */
#include "FaultInjectingFunctionList.h"
#include "OpenSslChecks.h"
#include "TokenUnderTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using vantorel::testing::FaultInjectingFunctionList;
using Failure = CCryptoUtils::EcdsaFailure;

// A logged-in session on a token with one EC key pair labelled "signer".
class EcdsaSigningTest : public ::testing::Test {
protected:
    void open(const std::string& curve)
    {
        token.token().generateEcKey("signer", curve);
        publicKey = token.token().publicKeyPem("signer");
        token.start();
        token.openSession(crypto, session);
        const std::vector<CK_OBJECT_HANDLE> keys = token.find(session.hSession, CKO_PRIVATE_KEY, "signer");
        ASSERT_EQ(keys.size(), 1u);
        key = keys[0];
    }

    TokenUnderTest token;
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession{session};
    std::string publicKey;
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    // Starts as Encoding rather than None, so reading None after a success shows that rvSignECDSA
    // set it.
    Failure failure = Failure::Encoding;
};

TEST_F(EcdsaSigningTest, P256HashBecomesAVerifiableDerSignature)
{
    open("prime256v1");
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::vector<unsigned char> hash = sha256("document " + std::to_string(attempt));
        std::vector<unsigned char> der(4096, 0);
        // 64 is the raw r and s length of a P-256 key. The caller supplies it; the function does
        // not derive it from the curve.
        ASSERT_EQ(crypto.rvSignECDSA(session, key, hash, 64, der, failure), CKR_OK);
        EXPECT_EQ(failure, Failure::None);
        // 8 bytes is the shortest encoding of two one-byte INTEGERs in a SEQUENCE, and 72 is the
        // P-256 maximum with both values padded.
        EXPECT_GE(der.size(), 8u);
        EXPECT_LE(der.size(), 72u);
        EXPECT_TRUE(verifyEcdsaDer(publicKey, hash, der.data(), der.size())) << "attempt " << attempt;
    }
}

TEST_F(EcdsaSigningTest, P521RawLengthIsTheCallersChoice)
{
    open("secp521r1");
    const std::vector<unsigned char> hash = sha256("p521 document");
    std::vector<unsigned char> der;
    // der starts empty and the result still verifies, so the call sizes the output vector itself.
    ASSERT_EQ(crypto.rvSignECDSA(session, key, hash, 132, der, failure), CKR_OK);
    EXPECT_TRUE(verifyEcdsaDer(publicKey, hash, der.data(), der.size()));
}

struct FailureCase {
    const char* name;
    const char* function;  // the call that is made to fail
    CK_RV injected;
    CK_ULONG reportedLength;  // C_Sign length reported instead of the token's (0: none)
    CK_RV expected;
    Failure failure;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class EcdsaSigningFailure : public EcdsaSigningTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EcdsaSigningFailure, NamesTheStepThatFailed)
{
    const FailureCase& failureCase = GetParam();
    open("prime256v1");
    FaultInjectingFunctionList faults;
    // A nonzero reportedLength selects a length override and leaves the call succeeding; otherwise
    // the named call fails with injected.
    if (failureCase.reportedLength != 0) {
        faults.overrideOutputLength(failureCase.function, failureCase.reportedLength);
    } else {
        faults.failCall(failureCase.function, failureCase.injected);
    }
    std::vector<unsigned char> der(4096, 0);
    EXPECT_EQ(crypto.rvSignECDSA(session, key, sha256("document"), 64, der, failure), failureCase.expected);
    EXPECT_EQ(failure, failureCase.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EcdsaSigningFailure,
    ::testing::Values(FailureCase{"SignInit", "C_SignInit", CKR_KEY_HANDLE_INVALID, 0, CKR_KEY_HANDLE_INVALID,
                                  Failure::SignInit},
                      FailureCase{"Sign", "C_Sign", CKR_DEVICE_ERROR, 0, CKR_DEVICE_ERROR, Failure::Sign},
                      // A token answering in DER (72 bytes) instead of r and s.
                      FailureCase{"DerFromTheToken", "C_Sign", CKR_OK, 72, CKR_FUNCTION_FAILED, Failure::RawLength},
                      FailureCase{"ShortSignature", "C_Sign", CKR_OK, 63, CKR_FUNCTION_FAILED, Failure::RawLength}),
    [](const ::testing::TestParamInfo<FailureCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(EcdsaSigningTest, ValuesTooLongForAnyCurveFailToEncode)
{
    open("prime256v1");
    FaultInjectingFunctionList faults;
    // The token's 64 bytes followed by zeros make r a 150-byte number: beyond any curve.
    faults.overrideOutputLength("C_Sign", 300);
    std::vector<unsigned char> der(4096, 0);
    // Requesting 300 raw bytes passes the raw-length check, so the failure comes from the DER
    // encoder.
    EXPECT_EQ(crypto.rvSignECDSA(session, key, sha256("document"), 300, der, failure), CKR_FUNCTION_FAILED);
    EXPECT_EQ(failure, Failure::Encoding);
}

}  // namespace
