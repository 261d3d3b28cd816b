/*
 * Tests bReadInputFile, which reads a whole file into a byte vector or a SecretBuffer only if the
 * path is a regular file no larger than the bound. Otherwise it fails with a message of the form
 * "Cannot read <what> <path>: <reason>" and leaves the output as it was. Hostile paths are read
 * under resultWithin, so a reader that blocks, as on a FIFO without a writer, fails the test
 * instead of hanging it.
 */
#include "BoundedCall.h"
#include "HostileFiles.h"
#include "InputFile.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t BOUND = 4096;

class InputFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (directory.path() / name).string(); }

    vantorel::testing::TemporaryDirectory directory{"input-file"};
    std::string failure;
};

TEST_F(InputFileTest, ARegularFileIsReadWholeZeroBytesIncluded)
{
    const std::string content("key\0material\n", 13);
    writeTextFile(path("key"), content);
    Bytes bytes;
    ASSERT_TRUE(bReadInputFile("key file", path("key"), BOUND, bytes, failure)) << failure;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

    SecretBuffer secret;
    ASSERT_TRUE(bReadInputFile("key file", path("key"), BOUND, secret, failure)) << failure;
    EXPECT_EQ(secret.view(), content);
    // A zero byte follows the content.
    EXPECT_EQ(secret.data()[secret.size()], 0);

    writeTextFile(path("empty"), "");
    // The output is preset non-empty to show that an empty file clears it rather than leaving old
    // content behind.
    bytes.assign(1, 'x');
    ASSERT_TRUE(bReadInputFile("key file", path("empty"), BOUND, bytes, failure)) << failure;
    EXPECT_TRUE(bytes.empty());
}

TEST_F(InputFileTest, AFileAtTheBoundIsRead)
{
    writeTextFile(path("at-bound"), std::string(BOUND, 'a'));
    Bytes bytes;
    ASSERT_TRUE(bReadInputFile("CA file", path("at-bound"), BOUND, bytes, failure)) << failure;
    EXPECT_EQ(bytes.size(), BOUND);
}

TEST_F(InputFileTest, WhatIsNotARegularFileOfAtMostTheBoundIsRefusedAtOnce)
{
    for (const HostileFile kind : HOSTILE_FILES) {
        SCOPED_TRACE(nameOf(kind));
        const std::string hostile = makeHostileFile(kind, directory.path().string(), nameOf(kind), BOUND);
        // The lambda captures the path by value and returns everything it produced as one tuple.
        // read stays empty if no answer comes within CALL_LIMIT.
        const auto read = resultWithin([hostile] {
            Bytes bytes{'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'};
            std::string text;
            const bool done = bReadInputFile("signature file", hostile, BOUND, bytes, text);
            return std::make_tuple(done, bytes, text);
        });
        ASSERT_TRUE(read.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
        const auto& [done, bytes, text] = *read;
        EXPECT_FALSE(done);
        EXPECT_EQ(bytes, (Bytes{'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'}));
        EXPECT_EQ(text, "Cannot read signature file " + hostile + ": " + refusalOf(kind, BOUND));
    }
}

TEST_F(InputFileTest, APipeIsRefusedEvenWithAWholeFileInIt)
{
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    const char content[] = "-----BEGIN CERTIFICATE-----\n";
    ASSERT_EQ(write(ends[1], content, std::strlen(content)), static_cast<ssize_t>(std::strlen(content)));
    close(ends[1]);
    // The read end is reached through its /proc path. The pipe holds complete data and has no
    // writer left, yet it is refused for not being a regular file.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    Bytes bytes;
    EXPECT_FALSE(bReadInputFile("certificate file", path, BOUND, bytes, failure));
    EXPECT_EQ(failure, "Cannot read certificate file " + path + ": not a regular file");
    close(ends[0]);
}

TEST_F(InputFileTest, AFileThatCannotBeOpenedSaysWhy)
{
    Bytes bytes;
    EXPECT_FALSE(bReadInputFile("data file", path("missing"), BOUND, bytes, failure));
    // The reason is the system's error text for the failed open.
    EXPECT_EQ(failure, "Cannot read data file " + path("missing") + ": No such file or directory");
}

}  // namespace
