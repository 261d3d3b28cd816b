/*
 * Checks how bKeyTypeValue turns the bytes of an attribute into a CK_KEY_TYPE. Exactly
 * sizeof(CK_KEY_TYPE) bytes are taken as one native value, any other non-empty length yields its
 * first byte, and no bytes at all is refused.
 */
#include "KeyTypeValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KeyTypeValue, EightBytesAreOneWholeValue)
{
    const CK_KEY_TYPE stored = 0x0102030405060710UL;
    std::vector<unsigned char> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    CK_KEY_TYPE keyType = 0;
    ASSERT_TRUE(bKeyTypeValue(bytes, keyType));
    EXPECT_EQ(keyType, stored);
}

TEST(KeyTypeValue, OtherLengthsTakeTheFirstByte)
{
    CK_KEY_TYPE keyType = 0;
    // The first byte is 3, which is CKK_EC. Nine bytes of 0x1F yield 0x1F, which is CKK_AES.
    ASSERT_TRUE(bKeyTypeValue({0x03, 0x00, 0x00, 0x00}, keyType));
    EXPECT_EQ(keyType, CKK_EC);
    ASSERT_TRUE(bKeyTypeValue({0x40}, keyType));
    EXPECT_EQ(keyType, 0x40UL);
    ASSERT_TRUE(bKeyTypeValue(std::vector<unsigned char>(9, 0x1F), keyType));
    EXPECT_EQ(keyType, CKK_AES);
}

TEST(KeyTypeValue, NoBytesIsInvalid)
{
    CK_KEY_TYPE keyType = 7;
    EXPECT_FALSE(bKeyTypeValue({}, keyType));
}

}  // namespace
