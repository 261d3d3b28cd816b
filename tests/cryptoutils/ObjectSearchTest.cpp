#include "FaultInjectingFunctionList.h"
#include "TokenUnderTest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

class ObjectSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token.start();
        token.openSession(crypto, session);
        const unsigned char twinIds[] = {0x01, 0x02, 0x03};
        for (const unsigned char id : twinIds) {
            token.generateEcKeyPair(session.hSession, "twin", {id});
        }
    }

    TokenUnderTest token;
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession{session};
    std::array<unsigned long, 64> handles{};
};

TEST_F(ObjectSearchTest, ALabelSearchFindsEveryMatchWithinItsCapacity)
{
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, "twin"), CKR_OK);
    EXPECT_EQ(count, 3u);
}

TEST_F(ObjectSearchTest, ASearchReturnsAtMostItsCapacity)
{
    unsigned long count = 1;
    EXPECT_EQ(crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, "twin"), CKR_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(handles[0], 0u);
    EXPECT_EQ(handles[1], 0u);
}

TEST_F(ObjectSearchTest, ASearchWithoutMatchesFindsNothing)
{
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, "vantorel"), CKR_OK);
    EXPECT_EQ(count, 0u);
    count = handles.size();
    EXPECT_EQ(crypto.rvFindByLabelAndClass(session, CKO_SECRET_KEY, handles.data(), &count, "twin"), CKR_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(ObjectSearchTest, AnIdSearchFindsTheObjectsOfThatClass)
{
    const unsigned char id[] = {0x02};
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByIDAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, id, sizeof id), CKR_OK);
    EXPECT_EQ(count, 1u);
    count = handles.size();
    EXPECT_EQ(crypto.rvFindByIDAndClass(session, CKO_PUBLIC_KEY, handles.data(), &count, id, sizeof id), CKR_OK);
    EXPECT_EQ(count, 1u);
}

TEST_F(ObjectSearchTest, AClassSearchFindsEveryObjectOfTheClass)
{
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByClass(session, CKO_PUBLIC_KEY, handles.data(), &count), CKR_OK);
    EXPECT_EQ(count, 3u);
}

TEST_F(ObjectSearchTest, AFailingInitLeavesTheCapacityAndSkipsTheRestOfTheSearch)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_FindObjectsInit", CKR_OPERATION_ACTIVE);
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles.data(), &count, "twin"),
              CKR_OPERATION_ACTIVE);
    EXPECT_EQ(count, handles.size());
    EXPECT_EQ(faults.calls("C_FindObjects"), 0u);
    EXPECT_EQ(faults.calls("C_FindObjectsFinal"), 0u);
}

TEST_F(ObjectSearchTest, AFailingSearchIsFinishedAndReported)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_FindObjects", CKR_DEVICE_ERROR);
    unsigned long count = handles.size();
    EXPECT_EQ(crypto.rvFindByClass(session, CKO_PRIVATE_KEY, handles.data(), &count), CKR_DEVICE_ERROR);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(faults.calls("C_FindObjectsFinal"), 1u);
}

TEST_F(ObjectSearchTest, ACountBeyondTheCapacityIsNotPassedOn)
{
    FaultInjectingFunctionList faults;
    faults.overrideOutputLength("C_FindObjects", 1000);
    unsigned long count = 2;
    EXPECT_EQ(crypto.rvFindByClass(session, CKO_PRIVATE_KEY, handles.data(), &count), CKR_OK);
    EXPECT_EQ(count, 2u);
}

TEST_F(ObjectSearchTest, AMissingCountIsRefused)
{
    EXPECT_EQ(crypto.rvFindByClass(session, CKO_PRIVATE_KEY, handles.data(), nullptr), CKR_ARGUMENTS_BAD);
}

}  // namespace
