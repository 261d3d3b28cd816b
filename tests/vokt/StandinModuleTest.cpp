/*
 * Checks what a client sees through the function list from load(); SetUp calls C_Initialize and
 * TearDown calls C_Finalize. The slot list holds the fixture's one token, and a too-small buffer
 * still gets the count. The default library information is reported. Sessions, login and object
 * searches reach the SoftHSM token.
 */
#include "LoaderTest.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

// PKCS#11 text fields are 32 bytes, blank-padded and not terminated, so expected values are padded
// the same way; longer text would be cut to 32.
std::string blankPadded(const std::string& text)
{
    std::string field = text;
    field.resize(32, ' ');
    return field;
}

// The stand-in as a client sees it, initialised for the test's calls.
class StandinModuleTest : public LoaderTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(load(standinPath()), VOKT_LOADED);
        ASSERT_EQ(functionList->C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
    }
    void TearDown() override { functionList->C_Finalize(nullptr); }
};

TEST_F(StandinModuleTest, ListsExactlyTheOneInitialisedToken)
{
    CK_ULONG count = 0;
    // A null list asks only for the count.
    ASSERT_EQ(functionList->C_GetSlotList(CK_TRUE, nullptr, &count), static_cast<CK_RV>(CKR_OK));
    ASSERT_EQ(count, 1u);

    CK_SLOT_ID slot = 0;
    ASSERT_EQ(functionList->C_GetSlotList(CK_TRUE, &slot, &count), static_cast<CK_RV>(CKR_OK));
    CK_TOKEN_INFO tokenInfo = {};
    ASSERT_EQ(functionList->C_GetTokenInfo(slot, &tokenInfo), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tokenInfo.label), sizeof(tokenInfo.label)),
              blankPadded(token.label()));
}

TEST_F(StandinModuleTest, ShortSlotBufferIsTooSmallAndGetsTheCount)
{
    CK_ULONG count = 0;
    CK_SLOT_ID slot = 0;

    // count 0 with a real buffer means the buffer holds no slots, so the call fails but still
    // writes the needed count, 1.
    EXPECT_EQ(functionList->C_GetSlotList(CK_TRUE, &slot, &count), static_cast<CK_RV>(CKR_BUFFER_TOO_SMALL));
    EXPECT_EQ(count, 1u);
}

TEST_F(StandinModuleTest, ReportsTheMakersInformationByDefault)
{
    CK_INFO info = {};
    ASSERT_EQ(functionList->C_GetInfo(&info), static_cast<CK_RV>(CKR_OK));

    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.manufacturerID), sizeof(info.manufacturerID)),
              blankPadded("corvalinMarvex"));
    EXPECT_EQ(info.libraryVersion.major, 1);
    EXPECT_EQ(info.libraryVersion.minor, 6);
    // The function list's own version, separate from the library version in CK_INFO.
    EXPECT_EQ(functionList->version.major, 2);
    EXPECT_EQ(functionList->version.minor, 40);
}

TEST_F(StandinModuleTest, ForwardsTokenWorkToSoftHsm)
{
    token.generateEcKey("vantorel");
    CK_SLOT_ID slot = 0;
    CK_ULONG count = 1;
    ASSERT_EQ(functionList->C_GetSlotList(CK_TRUE, &slot, &count), static_cast<CK_RV>(CKR_OK));
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    ASSERT_EQ(functionList->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session),
              static_cast<CK_RV>(CKR_OK));

    CK_OBJECT_CLASS keyClass = CKO_PRIVATE_KEY;
    std::string label = "vantorel";
    CK_ATTRIBUTE search[] = {{CKA_CLASS, &keyClass, sizeof(keyClass)}, {CKA_LABEL, label.data(), label.size()}};
    std::string pin = token.pin();
    ASSERT_EQ(functionList->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size()),
              static_cast<CK_RV>(CKR_OK));
    ASSERT_EQ(functionList->C_FindObjectsInit(session, search, 2), static_cast<CK_RV>(CKR_OK));
    CK_OBJECT_HANDLE keys[2] = {};
    CK_ULONG found = 0;
    EXPECT_EQ(functionList->C_FindObjects(session, keys, 2, &found), static_cast<CK_RV>(CKR_OK));
    functionList->C_FindObjectsFinal(session);
    functionList->C_CloseSession(session);
    // The search and session are closed before found is checked, and C_FindObjects uses EXPECT, so
    // a failing check still leaves nothing open.
    EXPECT_EQ(found, 1u);
}

}  // namespace
