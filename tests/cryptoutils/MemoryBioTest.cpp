// Files for OpenSSL are read into memory, in place of BIOs opened by name: OpenSSL must read
// from them exactly what a file BIO gives, no byte more, by blocks and by lines, and again after
// a reset (the CMS reader starts over for S/MIME).
#include "MemoryBio.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>

#include <array>
#include <string>
#include <vector>

namespace {

using vantorel::testing::OpenSslPtr;

std::string readBlocks(BIO* bio)
{
    std::string bytes;
    std::array<char, 97> block{};
    int count = 0;
    while ((count = BIO_read(bio, block.data(), static_cast<int>(block.size()))) > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(count));
    }
    return bytes;
}

// Lines as the PEM and S/MIME readers take them; a zero byte ends a line's text there.
std::vector<std::string> readLines(BIO* bio)
{
    std::vector<std::string> lines;
    std::array<char, 64> line{};
    while (BIO_gets(bio, line.data(), static_cast<int>(line.size())) > 0) {
        lines.emplace_back(line.data());
    }
    return lines;
}

TEST(MemoryBioTest, AFileReadsAsAFileBioReadsItNoByteMore)
{
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    const OpenSslPtr<X509> certificate =
        issueCertificate({commonNameOnly("Bytes"), 3, false}, key.get(), nullptr, key.get());
    const std::string der = certificateDer(certificate.get());
    const std::string pem = certificatePem(certificate.get());
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a zero byte", std::string(1, '\0')},
        {"DER", der},
        {"DER cut by one byte", der.substr(0, der.size() - 1)},
        {"DER with a zero byte", der + std::string(1, '\0')},
        {"PEM", pem},
        {"PEM without its last line feed", pem.substr(0, pem.size() - 1)},
        {"PEM with a zero byte", pem + std::string(1, '\0')},
        {"PEM with a zero byte inside a line", pem.substr(0, 40) + std::string(1, '\0') + pem.substr(40)},
        {"PEM with a line that begins with a zero byte", pem + std::string(1, '\0') + "\n" + pem},
    };
    const vantorel::testing::TemporaryDirectory directory("memory-bio");
    const std::string path = (directory.path() / "file").string();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        writeTextFile(path, entry.content);
        std::vector<unsigned char> bytes;
        std::string failure;
        const BioPtr memory = readFileIntoMemoryBio("data file", path, entry.content.size(), bytes, failure);
        ASSERT_TRUE(memory) << failure;
        const OpenSslPtr<BIO> file(BIO_new_file(path.c_str(), "rb"));
        ASSERT_TRUE(file);

        const std::string read = readBlocks(memory.get());
        EXPECT_EQ(read, entry.content);
        EXPECT_EQ(read, readBlocks(file.get()));
        EXPECT_EQ(BIO_eof(memory.get()), 1);

        ASSERT_GE(BIO_reset(memory.get()), 0);
        ASSERT_GE(BIO_reset(file.get()), 0);
        EXPECT_EQ(readLines(memory.get()), readLines(file.get()));
    }
}

}  // namespace
