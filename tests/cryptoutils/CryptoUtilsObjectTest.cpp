/*
 * Checks what a CCryptoUtils object holds right after construction: the four boolean constants, a
 * null engine, and a log target that is either null or exactly the given pointer. When destroyed,
 * the object writes nothing to the target it borrowed.
 */
#include "RecordingLogTarget.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>

namespace {

// Attribute templates point into these constants, so their values are part of the object.
void expectBooleanConstants(const CCryptoUtils& crypto)
{
    EXPECT_EQ(crypto.ckTrue, CK_TRUE);
    EXPECT_EQ(crypto.ckFalse, CK_FALSE);
    EXPECT_EQ(crypto.ckTrue2, CK_TRUE);
    EXPECT_EQ(crypto.ckFalse2, CK_FALSE);
}

TEST(CryptoUtilsObject, TheDefaultObjectHasNoLogTargetAndNoEngine)
{
    const CCryptoUtils crypto;

    expectBooleanConstants(crypto);
    EXPECT_EQ(crypto.logTarget, nullptr);
    EXPECT_EQ(crypto.engine, nullptr);
}

TEST(CryptoUtilsObject, TheGivenLogTargetIsKeptUnowned)
{
    RecordingLogTarget log;
    {
        const CCryptoUtils crypto(&log);

        expectBooleanConstants(crypto);
        EXPECT_EQ(crypto.logTarget, &log);
        EXPECT_EQ(crypto.engine, nullptr);
    }
    // The object was destroyed in the inner scope without recording anything.
    EXPECT_TRUE(log.records().empty());
}

}  // namespace
