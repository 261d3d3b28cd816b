/*
 * Tests CCryptoUtils::rvHMAC and rvHOTP against a token holding the RFC 4226 test secret as a
 * secret key labelled hotp. rvHMAC results are compared with an OpenSSL HMAC-SHA1 of the same
 * data, and rvHOTP results with the expected codes. Fault injection and an invalid key handle
 * check what each function leaves in its output when it fails.
 */
#include "FaultInjectingFunctionList.h"
#include "OpenSslChecks.h"
#include "TokenUnderTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

const std::string RFC4226_SECRET = "12345678901234567890";

class HmacHotpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token.token().importSecretKey("hotp", secret, "40");
        token.start();
        token.openSession(crypto, session);
        // at(0) throws if no key was found, failing the setup instead of carrying on with an
        // invalid handle.
        key = token.find(session.hSession, CKO_SECRET_KEY, "hotp").at(0);
    }

    const std::vector<unsigned char> secret{RFC4226_SECRET.begin(), RFC4226_SECRET.end()};
    TokenUnderTest token;
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession{session};
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
};

TEST_F(HmacHotpTest, HmacMatchesOpenSsl)
{
    const std::vector<unsigned char> data = {'a', 'b', 'c'};
    std::vector<unsigned char> mac;
    ASSERT_EQ(crypto.rvHMAC(session, CKM_SHA_1_HMAC, key, data, mac), CKR_OK);
    EXPECT_EQ(mac, hmacSha1(secret, data));
}

TEST_F(HmacHotpTest, TheCounterIsMacedAsEightBigEndianBytes)
{
    std::vector<unsigned char> mac;
    // The eight-byte big-endian form of counter 1 is passed directly, which is the input rvHOTP is
    // expected to MAC.
    ASSERT_EQ(crypto.rvHMAC(session, CKM_SHA_1_HMAC, key, {0, 0, 0, 0, 0, 0, 0, 1}, mac), CKR_OK);
    EXPECT_EQ(mac, hmacSha1(secret, {0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(HmacHotpTest, AFailedSignFinalGivesAnEmptyMac)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_SignFinal", CKR_DEVICE_ERROR);
    // mac starts non-empty so the test can tell that a failed C_SignFinal clears it.
    std::vector<unsigned char> mac = {1};
    EXPECT_EQ(crypto.rvHMAC(session, CKM_SHA_1_HMAC, key, {1, 2}, mac), CKR_DEVICE_ERROR);
    EXPECT_TRUE(mac.empty());
}

TEST_F(HmacHotpTest, AFailedSignInitLeavesTheMacUntouched)
{
    std::vector<unsigned char> mac = {1};
    // With an invalid handle, C_SignInit fails and the earlier content survives, unlike the
    // C_SignFinal failure above.
    EXPECT_EQ(crypto.rvHMAC(session, CKM_SHA_1_HMAC, CK_INVALID_HANDLE, {1, 2}, mac), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(mac, (std::vector<unsigned char>{1}));
}

TEST_F(HmacHotpTest, Rfc4226ValuesForCounters0To9)
{
    const char* expected[] = {"755224", "287082", "359152", "969429", "338314",
                              "254676", "287922", "162583", "399871", "520489"};
    for (unsigned long long counter = 0; counter < 10; ++counter) {
        std::string otp;
        ASSERT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, key, 6, counter, otp), CKR_OK) << counter;
        EXPECT_EQ(otp, expected[counter]) << "counter " << counter;
    }
}

TEST_F(HmacHotpTest, EightDigitsKeepLeadingZeros)
{
    std::string otp;
    ASSERT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, key, 8, 2, otp), CKR_OK);
    // Eight digits are the truncated value modulo 10^8. Counter 2's 137359152 gives 37359152, and
    // counter 7's 82162583 is already below 10^8.
    EXPECT_EQ(otp, "37359152");
    ASSERT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, key, 8, 7, otp), CKR_OK);
    EXPECT_EQ(otp, "82162583");
}

TEST_F(HmacHotpTest, DigitsOutsideOneToEightAreRefusedAfterTheMac)
{
    for (const unsigned long digits : {0UL, 9UL}) {
        // A fresh fault list for each digit count keeps the C_SignFinal count at one per call.
        // This shows the MAC is computed before the digit count is checked, yet otp is still left
        // untouched.
        FaultInjectingFunctionList faults;
        std::string otp = "untouched";
        EXPECT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, key, digits, 0, otp), CKR_ARGUMENTS_BAD);
        EXPECT_EQ(otp, "untouched");
        EXPECT_EQ(faults.calls("C_SignFinal"), 1u);
    }
}

TEST_F(HmacHotpTest, AMacTooShortForTruncationIsAnError)
{
    FaultInjectingFunctionList faults;
    // Counter 0's MAC ends in 0x18, offset 8: four bytes are not enough.
    faults.overrideOutputLength("C_SignFinal", 4);
    std::string otp = "untouched";
    EXPECT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, key, 6, 0, otp), CKR_FUNCTION_FAILED);
    EXPECT_EQ(otp, "untouched");
}

TEST_F(HmacHotpTest, AFailedMacIsReturned)
{
    std::string otp = "untouched";
    // The error from the MAC step is passed through unchanged.
    EXPECT_EQ(crypto.rvHOTP(session, CKM_SHA_1_HMAC, CK_INVALID_HANDLE, 6, 0, otp), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(otp, "untouched");
}

}  // namespace
