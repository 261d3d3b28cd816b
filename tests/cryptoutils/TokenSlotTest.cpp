/*
 * Tests rvFindSingleTokenSlot, which returns the slot of the only token and the number of tokens
 * it saw. With one token it sets both. With no token it reports a count of 0 and leaves the slot
 * alone. With two tokens it returns CKR_BUFFER_TOO_SMALL with a count of 2. A failing
 * C_GetSlotList is passed on with the count set to 0.
 */
#include "FaultInjectingFunctionList.h"
#include "TokenUnderTest.h"
#include "vokt.h"

#include <gtest/gtest.h>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

// A sentinel value, so the tests can tell whether the call wrote the slot.
constexpr unsigned long UNTOUCHED = 0x5107;

TEST(SingleTokenSlot, TheOneTokenIsFound)
{
    TokenUnderTest token;
    token.start();
    CCryptoUtils crypto;
    unsigned long slot = UNTOUCHED;
    unsigned long tokenCount = 99;
    EXPECT_EQ(crypto.rvFindSingleTokenSlot(slot, tokenCount), CKR_OK);
    EXPECT_EQ(tokenCount, 1u);
    EXPECT_EQ(slot, token.slot());
}

TEST(SingleTokenSlot, NoTokenIsCountedAsNoneAndLeavesTheSlot)
{
    TokenUnderTest token;
    token.start();
    CCryptoUtils crypto;
    FaultInjectingFunctionList faults;
    // C_GetSlotList is made to report zero slots. The single call counted below shows that no
    // second call is made to fill a list.
    faults.overrideOutputLength("C_GetSlotList", 0);
    unsigned long slot = UNTOUCHED;
    unsigned long tokenCount = 99;
    EXPECT_EQ(crypto.rvFindSingleTokenSlot(slot, tokenCount), CKR_OK);
    EXPECT_EQ(tokenCount, 0u);
    EXPECT_EQ(slot, UNTOUCHED);
    EXPECT_EQ(faults.calls("C_GetSlotList"), 1u);
}

TEST(SingleTokenSlot, TwoTokensAreRefusedAsTooSmallAList)
{
    TokenUnderTest token;
    token.token().initialiseAnotherToken("second");
    token.loadOnly();
    // The library is initialised here by the guard, which keeps it up until the test ends.
    const FinalizeGuard library = FinalizeGuard::initialize();
    ASSERT_EQ(library.initResult(), CKR_OK);
    CCryptoUtils crypto;
    unsigned long slot = 0;
    unsigned long tokenCount = 0;
    // With two tokens present, the call still sets the count to 2 even though it returns an error.
    EXPECT_EQ(crypto.rvFindSingleTokenSlot(slot, tokenCount), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tokenCount, 2u);
}

TEST(SingleTokenSlot, AFailedCountIsPassedOn)
{
    TokenUnderTest token;
    token.start();
    CCryptoUtils crypto;
    FaultInjectingFunctionList faults;
    faults.failCall("C_GetSlotList", CKR_DEVICE_ERROR);
    unsigned long slot = UNTOUCHED;
    unsigned long tokenCount = 99;
    EXPECT_EQ(crypto.rvFindSingleTokenSlot(slot, tokenCount), CKR_DEVICE_ERROR);
    // On failure the count is reset to 0 rather than kept at its earlier value, while the slot is
    // left untouched.
    EXPECT_EQ(tokenCount, 0u);
    EXPECT_EQ(slot, UNTOUCHED);
}

}  // namespace
