/*
 * Tests of CCryptoUtils' attribute readers against a token that SetUp fills with one EC, one RSA
 * and one secret key, each looked up by class and label. A read takes two C_GetAttributeValue
 * calls: the first asks for the length, the second for the value. FaultInjectingFunctionList
 * rewrites reported lengths or fails a call, so the tests see what the readers do with a length
 * that shrinks, grows, is zero or is CK_UNAVAILABLE_INFORMATION. RecordingLogTarget keeps each log
 * record, whose text names the failed step and the return value in hex.
 */
#include "FaultInjectingFunctionList.h"
#include "RecordingLogTarget.h"
#include "TokenUnderTest.h"

#include <gtest/gtest.h>

namespace {

using vantorel::testing::FaultInjectingFunctionList;
using Records = std::vector<RecordingLogTarget::Record>;

class AttributeTest : public ::testing::Test {
protected:
    // The keys are put on the token before start(), and their handles are found afterwards through
    // the session opened here.
    void SetUp() override
    {
        token.token().generateEcKey("vantorel", "prime256v1", "6b65792d31");  // "key-1"
        token.token().generateRsaKey("rsa", 1024, "0010");
        token.token().importSecretKey("secret", std::vector<unsigned char>(20, 0x5A), "aa");
        token.start();
        token.openSession(crypto, session);
        ecKey = single(CKO_PRIVATE_KEY, "vantorel");
        rsaKey = single(CKO_PRIVATE_KEY, "rsa");
        secretKey = single(CKO_SECRET_KEY, "secret");
    }

    // Returns the one object of this class and label, and marks the test failed (without stopping
    // it) if there are none or several. With none it returns CK_INVALID_HANDLE, so later calls
    // fail instead of reading past an empty vector.
    CK_OBJECT_HANDLE single(CK_OBJECT_CLASS objectClass, const std::string& label)
    {
        const std::vector<CK_OBJECT_HANDLE> found = token.find(session.hSession, objectClass, label);
        EXPECT_EQ(found.size(), 1u) << label;
        return found.empty() ? CK_INVALID_HANDLE : found.front();
    }

    TokenUnderTest token;
    RecordingLogTarget log;
    // crypto keeps a pointer to log, which is declared earlier and so destroyed later.
    CCryptoUtils crypto{&log};
    ManagedSession session{0, true};
    // Declared after session, so it is destroyed first and closes the session while session still
    // exists.
    SessionGuard closeSession{session};
    CK_OBJECT_HANDLE ecKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE rsaKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE secretKey = CK_INVALID_HANDLE;
    std::string err;
};

TEST_F(AttributeTest, LabelAndPrintableIdReadAsText)
{
    // Non-empty starting values show that the reader overwrites both outputs.
    std::string label = "stale";
    std::string id = "stale";
    ASSERT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, ecKey, label, id), CKR_OK);
    EXPECT_EQ(label, "vantorel");
    EXPECT_EQ(id, "key-1");
}

// An ID with any unprintable byte comes back as lowercase hex, two digits per byte: {0x01,0xAB}
// gives 01ab, and {0x00,0x10} gives 0010, keeping the leading zero byte.
TEST_F(AttributeTest, AnIdWithUnprintableBytesReadsAsLowercaseHex)
{
    std::string label;
    std::string id;
    ASSERT_EQ(crypto.rvSetID(session, rsaKey, {0x01, 0xAB}), CKR_OK);
    ASSERT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, rsaKey, label, id), CKR_OK);
    EXPECT_EQ(label, "rsa");
    EXPECT_EQ(id, "01ab");
    ASSERT_EQ(crypto.rvSetID(session, rsaKey, {0x00, 0x10}), CKR_OK);
    ASSERT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, rsaKey, label, id), CKR_OK);
    EXPECT_EQ(id, "0010");
}

// An empty ID or label clears the output text instead of leaving the old value.
TEST_F(AttributeTest, EmptyLabelAndIdReadAsEmptyTexts)
{
    ASSERT_EQ(crypto.rvSetID(session, rsaKey, {}), CKR_OK);
    ASSERT_EQ(crypto.rvSetLabel(session, rsaKey, ""), CKR_OK);
    std::string label = "stale";
    std::string id = "stale";
    ASSERT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, rsaKey, label, id), CKR_OK);
    EXPECT_EQ(label, "");
    EXPECT_EQ(id, "");
}

TEST_F(AttributeTest, ASetLabelIsReadBack)
{
    ASSERT_EQ(crypto.rvSetLabel(session, rsaKey, "renamed"), CKR_OK);
    std::vector<unsigned char> value;
    ASSERT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, rsaKey, CKA_LABEL, value), CKR_OK);
    EXPECT_EQ(std::string(value.begin(), value.end()), "renamed");
}

// Unlike the label and ID reader, rvLoadObjectAttribValue leaves the caller's vector as it was
// when the attribute is empty.
TEST_F(AttributeTest, AnEmptyAttributeLeavesTheValueUntouched)
{
    ASSERT_EQ(crypto.rvSetLabel(session, rsaKey, ""), CKR_OK);
    std::vector<unsigned char> value = {1, 2, 3};
    ASSERT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, rsaKey, CKA_LABEL, value), CKR_OK);
    EXPECT_EQ(value, (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(AttributeTest, KeyTypesReadAsWords)
{
    std::string typeText;
    ASSERT_EQ(crypto.rvGetKeyTypeStr(crypto, err, session, ecKey, typeText), CKR_OK);
    EXPECT_EQ(typeText, "EC");
    ASSERT_EQ(crypto.rvGetKeyTypeStr(crypto, err, session, rsaKey, typeText), CKR_OK);
    EXPECT_EQ(typeText, "RSA");
    ASSERT_EQ(crypto.rvGetKeyTypeStr(crypto, err, session, secretKey, typeText), CKR_OK);
    EXPECT_EQ(typeText, "Generic");
}

// A key type reported shorter than a CK_KEY_TYPE is read from its first byte, which for the EC key
// still gives EC.
TEST_F(AttributeTest, AShortKeyTypeIsTakenByItsFirstByte)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_KEY_TYPE, 4, 2);
    std::string typeText;
    ASSERT_EQ(crypto.rvGetKeyTypeStr(crypto, err, session, ecKey, typeText), CKR_OK);
    EXPECT_EQ(typeText, "EC");
}

// A zero-length key type returns CKR_DATA_INVALID, puts a message in err and leaves typeText
// unchanged.
TEST_F(AttributeTest, AnEmptyKeyTypeIsInvalid)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_KEY_TYPE, 0, 1);
    std::string typeText = "before";
    EXPECT_EQ(crypto.rvGetKeyTypeStr(crypto, err, session, ecKey, typeText), CKR_DATA_INVALID);
    EXPECT_EQ(err, "Key type value invalid.");
    EXPECT_EQ(typeText, "before");
}

// Records go to the log target of the CCryptoUtils passed as first argument, not to that of the
// object the method is called on; the message carries CKR_OBJECT_HANDLE_INVALID as 0x82.
TEST_F(AttributeTest, KeyTypeRecordsGoToTheOwnersLogTarget)
{
    RecordingLogTarget otherLog;
    CCryptoUtils other(&otherLog);
    std::string typeText;
    EXPECT_EQ(other.rvGetKeyTypeStr(crypto, err, session, CK_INVALID_HANDLE, typeText), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_TRUE(otherLog.records().empty());
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while determining size, 0x82"}}));
}

// The value keeps only the length the second call reports, three bytes here, so vantorel reads as
// van.
TEST_F(AttributeTest, TheValueIsCutToTheLengthOfTheSecondCall)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_LABEL, 3, 2);
    std::vector<unsigned char> value;
    ASSERT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, ecKey, CKA_LABEL, value), CKR_OK);
    EXPECT_EQ(std::string(value.begin(), value.end()), "van");
}

// A CK_UNAVAILABLE_INFORMATION length ends the read after the first call, before any buffer is
// sized, returning CKR_FUNCTION_FAILED with the value untouched.
TEST_F(AttributeTest, AnUnavailableLengthIsNotAllocated)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_LABEL, CK_UNAVAILABLE_INFORMATION, 1);
    std::vector<unsigned char> value = {7};
    EXPECT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, ecKey, CKA_LABEL, value), CKR_FUNCTION_FAILED);
    EXPECT_EQ(value, (std::vector<unsigned char>{7}));
    EXPECT_EQ(faults.calls("C_GetAttributeValue"), 1u);
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while determining size, 0x6"}}));
}

// A second length larger than the buffer sized after the first call is refused with
// CKR_FUNCTION_FAILED, and nothing is stored.
TEST_F(AttributeTest, ASecondLengthBeyondTheBufferIsRefused)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_LABEL, 4096, 2);
    std::vector<unsigned char> value;
    EXPECT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, ecKey, CKA_LABEL, value), CKR_FUNCTION_FAILED);
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while retrieving values, 0x6"}}));
}

// For a sensitive attribute the token's own return value is passed through, and the read already
// fails at the length query.
TEST_F(AttributeTest, ASensitiveValueIsRefusedByTheToken)
{
    std::vector<unsigned char> value;
    EXPECT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, secretKey, CKA_VALUE, value),
              CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while determining size, 0x11"}}));
}

// A failure in the value query, not the size query, is logged under retrieving values and its code
// is returned.
TEST_F(AttributeTest, AFailingValueQueryIsLogged)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_GetAttributeValue", CKR_DEVICE_ERROR, 2);
    std::string label;
    std::string id;
    EXPECT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, ecKey, label, id), CKR_DEVICE_ERROR);
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while retrieving values, 0x30"}}));
}

// An unavailable ID length also fails the combined reader, which stops after one
// C_GetAttributeValue call.
TEST_F(AttributeTest, LabelAndIdRefuseAnUnavailableLength)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_ID, CK_UNAVAILABLE_INFORMATION, 1);
    std::string label;
    std::string id;
    EXPECT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, ecKey, label, id), CKR_FUNCTION_FAILED);
    EXPECT_EQ(faults.calls("C_GetAttributeValue"), 1u);
}

// Both outputs are cut to the second call's lengths: two bytes of the label give va and three of
// the ID give key.
TEST_F(AttributeTest, LabelAndIdAreCutToTheSecondCall)
{
    FaultInjectingFunctionList faults;
    faults.overrideAttributeLength(CKA_LABEL, 2, 2);
    faults.overrideAttributeLength(CKA_ID, 3, 2);
    std::string label;
    std::string id;
    ASSERT_EQ(crypto.rvLoadObjectLabelAndID(err, session.hSession, ecKey, label, id), CKR_OK);
    EXPECT_EQ(label, "va");
    EXPECT_EQ(id, "key");
}

}  // namespace
