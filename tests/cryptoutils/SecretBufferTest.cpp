/*
 * Tests SecretBuffer, a byte holder that zeroes what it drops, and the wipe helpers for vectors
 * and strings. Several checks keep a raw pointer to the storage and read it after the operation.
 * Those reads only hold while the storage is neither freed nor moved, so an ASSERT_EQ on data()
 * confirms this first.
 */
#include "SecretBuffer.h"
#include "StringWipeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SecretBufferTest, HoldsTheBytesItWasGiven)
{
    const SecretBuffer secret("1234", 4);
    EXPECT_EQ(secret.size(), 4u);
    EXPECT_EQ(secret.view(), "1234");
    // A default-built buffer has size 0 and views as an empty string.
    EXPECT_EQ(0u, SecretBuffer().size());
    EXPECT_EQ(SecretBuffer().view(), "");
}

TEST(SecretBufferTest, MovedFromBufferIsEmptyAndTheTargetKeepsTheBytes)
{
    SecretBuffer source("secret", 6);
    SecretBuffer target(std::move(source));
    EXPECT_EQ(0u, source.size());  // NOLINT(bugprone-use-after-move): the state after a move is the point
    // After the move the source's pointer is null, so the bytes have one owner.
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(target.view(), "secret");

    SecretBuffer other("old", 3);
    // Move assignment replaces the old bytes and leaves the moved-from buffer empty.
    other = std::move(target);
    EXPECT_EQ(0u, target.size());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(other.view(), "secret");
}

TEST(SecretBufferTest, ShrinkingWipesTheBytesCutOff)
{
    SecretBuffer secret("abcdef", 6);
    const unsigned char* storage = secret.data();
    secret.resize(2);
    EXPECT_EQ(secret.view(), "ab");
    // Same storage: the tail was wiped in place, not left behind.
    ASSERT_EQ(secret.data(), storage);
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(storage[i], 0) << i;
    }
    // Growing again after the wipe shows zeros where c and d were.
    secret.resize(4);
    EXPECT_EQ(std::string(secret.view()), std::string("ab\0\0", 4));
}

TEST(SecretBufferTest, GrowingKeepsTheBytesAndZeroFills)
{
    SecretBuffer secret("ab", 2);
    secret.resize(5);
    EXPECT_EQ(std::string(secret.view()), std::string("ab\0\0\0", 5));
}

TEST(SecretBufferTest, ClearWipesAndEmpties)
{
    SecretBuffer secret("abc", 3);
    const unsigned char* storage = secret.data();
    secret.clear();
    EXPECT_EQ(0u, secret.size());
    EXPECT_EQ(storage[0], 0);
    EXPECT_EQ(storage[2], 0);
}

TEST(SecretBufferTest, WipeBytesWipesTheWholeCapacity)
{
    std::vector<unsigned char> key(64, 'k');
    key.resize(10);  // the 54 bytes cut off stay in the storage
    const unsigned char* storage = key.data();
    const std::size_t capacity = key.capacity();
    wipeBytes(key);
    EXPECT_EQ(0u, key.size());
    // wipeBytes keeps the vector's storage, so the whole capacity, including the 54 cut-off bytes,
    // reads back as zero.
    ASSERT_EQ(key.data(), storage);
    for (std::size_t i = 0; i < capacity; ++i) {
        EXPECT_EQ(storage[i], 0) << i;
    }
}

TEST(SecretBufferTest, CopyToLeavesNothingOfTheVectorsOldBytes)
{
    std::vector<unsigned char> output(48, 'o');
    const unsigned char* storage = output.data();
    const SecretBuffer secret("new", 3);
    // copyTo puts 3 bytes into the existing 48-byte storage and zeroes the other 45.
    secret.copyTo(output);
    EXPECT_EQ(std::string(output.begin(), output.end()), "new");
    ASSERT_EQ(output.data(), storage);
    for (std::size_t i = output.size(); i < 48; ++i) {
        EXPECT_EQ(storage[i], 0) << i;
    }
}

TEST(SecretBufferTest, StringWipeGuardWipesOnEveryWayOut)
{
    // One short PIN and one of 80 bytes. In libraries that use the short-string form, one lives
    // inside the string object and the other in separate storage.
    for (const std::string& original : {std::string("1234"), std::string(80, 'p')}) {
        for (const bool throws : {false, true}) {
            std::string pin = original;
            const char* storage = pin.data();
            const std::size_t capacity = pin.capacity();
            try {
                // The guard wipes when it leaves scope, whether the block ends normally or the
                // exception passes through it.
                const StringWipeGuard wipe(pin);
                if (throws) {
                    throw std::runtime_error("step failed");
                }
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(0u, pin.size());
            ASSERT_EQ(pin.data(), storage);
            for (std::size_t i = 0; i < capacity; ++i) {
                EXPECT_EQ(storage[i], '\0') << original.size() << (throws ? " thrown " : " returned ") << i;
            }
        }
    }
}

}  // namespace
