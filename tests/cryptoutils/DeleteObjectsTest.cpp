/*
 * Tests CCryptoUtils::rvDeleteObjects on a started token with one open session holding four EC key
 * pairs, three under id 07 and one under id 08. countWithId counts the objects of a class and id
 * through rvFindByIDAndClass, and exists probes a handle with C_GetObjectSize. While it exists,
 * FaultInjectingFunctionList counts calls to chosen PKCS#11 functions or makes them fail. The
 * tests check that only the given class and id is deleted, that no match deletes nothing, that
 * deletion stops at the first failed destroy, and that a failed search destroys nothing.
 */
#include "FaultInjectingFunctionList.h"
#include "TokenUnderTest.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

class DeleteObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token.start();
        token.openSession(crypto, session);
        token.generateEcKeyPair(session.hSession, "first", {0x07});
        token.generateEcKeyPair(session.hSession, "second", {0x07});
        token.generateEcKeyPair(session.hSession, "third", {0x07});
        token.generateEcKeyPair(session.hSession, "other", {0x08});
    }

    unsigned long countWithId(CK_OBJECT_CLASS objectClass, unsigned char id)
    {
        // At most 16 handles; count goes in as the capacity and comes back as the number found.
        std::array<unsigned long, 16> handles{};
        unsigned long count = handles.size();
        EXPECT_EQ(crypto.rvFindByIDAndClass(session, objectClass, handles.data(), &count, &id, 1), CKR_OK);
        return count;
    }

    bool exists(CK_OBJECT_HANDLE object)
    {
        CK_ULONG size = 0;
        return g_ptr->C_GetObjectSize(session.hSession, object, &size) == CKR_OK;
    }

    TokenUnderTest token;
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    // Declared after session, so it is destroyed first, while session is still alive.
    SessionGuard closeSession{session};
};

TEST_F(DeleteObjectsTest, EveryObjectOfTheClassWithTheIdIsDestroyed)
{
    EXPECT_EQ(crypto.rvDeleteObjects(session, CKO_PRIVATE_KEY, {0x07}), CKR_OK);
    EXPECT_EQ(countWithId(CKO_PRIVATE_KEY, 0x07), 0u);
    // The public keys under 07 survive, so deletion is limited to the given class.
    EXPECT_EQ(countWithId(CKO_PUBLIC_KEY, 0x07), 3u);
    EXPECT_EQ(countWithId(CKO_PRIVATE_KEY, 0x08), 1u);
}

TEST_F(DeleteObjectsTest, AnIdWithoutMatchesDestroysNothing)
{
    FaultInjectingFunctionList faults;
    EXPECT_EQ(crypto.rvDeleteObjects(session, CKO_PRIVATE_KEY, {0x09}), CKR_OK);
    EXPECT_EQ(faults.calls("C_DestroyObject"), 0u);
}

TEST_F(DeleteObjectsTest, TheFirstFailureStopsTheDeletion)
{
    std::array<unsigned long, 16> handles{};
    unsigned long count = handles.size();
    const unsigned char id = 0x07;
    ASSERT_EQ(crypto.rvFindByIDAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, &id, 1), CKR_OK);
    ASSERT_EQ(count, 3u);

    FaultInjectingFunctionList faults;
    // Only the second C_DestroyObject call fails: the first has already removed handles[0], and
    // handles[1] and handles[2] remain.
    faults.failCall("C_DestroyObject", CKR_ACTION_PROHIBITED, 2);
    EXPECT_EQ(crypto.rvDeleteObjects(session, CKO_PRIVATE_KEY, {0x07}), CKR_ACTION_PROHIBITED);
    EXPECT_EQ(faults.calls("C_DestroyObject"), 2u);
    EXPECT_FALSE(exists(handles[0]));
    EXPECT_TRUE(exists(handles[1]));
    EXPECT_TRUE(exists(handles[2]));
}

TEST_F(DeleteObjectsTest, AFailingSearchDestroysNothing)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_FindObjects", CKR_DEVICE_ERROR);
    EXPECT_EQ(crypto.rvDeleteObjects(session, CKO_PRIVATE_KEY, {0x07}), CKR_DEVICE_ERROR);
    // The search is still finalised after C_FindObjects fails.
    EXPECT_EQ(faults.calls("C_FindObjectsFinal"), 1u);
    EXPECT_EQ(faults.calls("C_DestroyObject"), 0u);
    EXPECT_EQ(countWithId(CKO_PRIVATE_KEY, 0x07), 3u);
}

}  // namespace
