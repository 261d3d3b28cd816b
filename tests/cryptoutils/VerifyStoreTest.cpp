/*
 * Tests setup_verify, load_certs and dup_bio_in against files written into a temporary directory.
 * Each test makes fresh EC certificates, writes them as PEM and checks how many certificates the
 * resulting store holds. It also checks the exact text written to a memory BIO. One test builds a
 * reference store through the OpenSSL file lookup and compares against it, and one bounds a call
 * on a FIFO with no writer so a blocking open cannot hang the suite.
 */
#include "BoundedCall.h"
#include "HostileFiles.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <utility>

namespace {

using vantorel::testing::OpenSslPtr;

class VerifyStoreTest : public ::testing::Test {
protected:
    // Joins name onto the test's own temporary directory, so files from different tests never
    // collide.
    std::string path(const std::string& name) const { return (directory.path() / name).string(); }

    // Each call makes a new key, so two calls with the same name still give different
    // certificates; the same key is passed for both key arguments and no issuer certificate is
    // given.
    OpenSslPtr<X509> certificate(const std::string& commonName)
    {
        const OpenSslPtr<EVP_PKEY> key = makeEcKey();
        return issueCertificate({commonNameOnly(commonName), 1, true}, key.get(), nullptr, key.get());
    }

    vantorel::testing::TemporaryDirectory directory{"verify-store"};
    // Memory BIO that collects what the functions under test write, read back with memoryText.
    const OpenSslPtr<BIO> messages{BIO_new(BIO_s_mem())};
};

TEST_F(VerifyStoreTest, AStoreFromACaFileAloneHoldsExactlyItsCertificates)
{
    const OpenSslPtr<X509> first = certificate("First CA");
    const OpenSslPtr<X509> second = certificate("Second CA");
    writeTextFile(path("cas.pem"), certificatePem(first.get()) + certificatePem(second.get()));
    const OpenSslPtr<X509_STORE> store(setup_verify(messages.get(), path("cas.pem").c_str(), nullptr, 0, 1));
    ASSERT_NE(store, nullptr);
    // Two distinct certificates in the file give exactly two store objects, and the empty message
    // text shows nothing was reported.
    EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())), 2);
    EXPECT_EQ(memoryText(messages.get()), "");
}

TEST_F(VerifyStoreTest, ACaFileLoadsAsOpenSslsFileLookupLoadsIt)
{
    const std::string first = certificatePem(certificate("First CA").get());
    const std::string second = certificatePem(certificate("Second CA").get());
    const std::string zero(1, '\0');
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"two CAs", first + second},
        // The file lookup reads no further: the second CA is not trusted.
        {"a line that begins with a zero byte between them", first + zero + "\n" + second},
        {"a zero byte inside a line", first + second.substr(0, 40) + zero + second.substr(40)},
        {"a zero byte after them", first + second + zero},
        {"the last byte cut", first + second.substr(0, second.size() - 1)},
        {"the second cut inside its footer", first + second.substr(0, second.size() - 5)},
        {"nothing", ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        writeTextFile(path("cas.pem"), entry.content);
        const OpenSslPtr<X509_STORE> reference(X509_STORE_new());
        X509_LOOKUP* lookup = X509_STORE_add_lookup(reference.get(), X509_LOOKUP_file());
        ASSERT_NE(lookup, nullptr);
        // load_file returns a positive value on success; that result decides whether setup_verify
        // must also give a store for this content.
        const bool referenceLoaded = X509_LOOKUP_load_file(lookup, path("cas.pem").c_str(), X509_FILETYPE_PEM) > 0;

        const OpenSslPtr<X509_STORE> store(setup_verify(nullptr, path("cas.pem").c_str(), nullptr, 0, 1));
        // ASSERT ends the whole test at the first case that disagrees, and SCOPED_TRACE names
        // which content it was.
        ASSERT_EQ(store != nullptr, referenceLoaded);
        // Object counts can only be compared when a store was made; when neither side loads,
        // agreement on failure is enough.
        if (store) {
            EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())),
                      sk_X509_OBJECT_num(X509_STORE_get0_objects(reference.get())));
        }
    }
}

TEST_F(VerifyStoreTest, AMissingCaFileGivesNoStoreAndSaysWhichFile)
{
    const std::string missing = path("missing.pem");
    EXPECT_EQ(setup_verify(messages.get(), missing.c_str(), nullptr, 0, 1), nullptr);
    // The whole text is compared, so both lines, their order and the final newline must match.
    EXPECT_EQ(memoryText(messages.get()),
              "Error loading file " + missing + "\nCannot read CA file " + missing + ": No such file or directory\n");
}

TEST_F(VerifyStoreTest, AFifoWithoutWriterIsNoCaFileAndNoCertificateFile)
{
    // Opening a FIFO for reading with no writer can block, so both calls run inside resultWithin
    // and the test fails instead of hanging.
    const std::string fifo = makeHostileFile(HostileFile::FifoWithoutWriter, directory.path().string(), "fifo", 0);
    // fifo is captured by copy, so the lambda holds its own path string.
    const auto loaded = resultWithin([fifo] {
        STACK_OF(X509)* certificates = nullptr;
        const OpenSslPtr<X509_STORE> store(setup_verify(nullptr, fifo.c_str(), nullptr, 0, 1));
        return std::make_pair(store != nullptr, load_certs(nullptr, fifo.c_str(), &certificates));
    });
    // No value means the lambda did not finish within CALL_LIMIT.
    ASSERT_TRUE(loaded.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
    EXPECT_FALSE(loaded->first);
    EXPECT_EQ(loaded->second, 0);
}

TEST_F(VerifyStoreTest, LoadCertsTakesEveryCertificateInFileOrder)
{
    const OpenSslPtr<X509> first = certificate("First");
    const OpenSslPtr<X509> second = certificate("Second");
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    // A private key sits between the two certificates; load_certs must skip it and still return
    // both certificates in file order.
    writeTextFile(path("mixed.pem"),
                  certificatePem(first.get()) + pkcs8PrivateKeyPem(key.get()) + certificatePem(second.get()));
    STACK_OF(X509)* certificates = nullptr;
    ASSERT_EQ(load_certs(messages.get(), path("mixed.pem").c_str(), &certificates), 1);
    ASSERT_EQ(sk_X509_num(certificates), 2);
    EXPECT_EQ(X509_cmp(sk_X509_value(certificates, 0), first.get()), 0);
    EXPECT_EQ(X509_cmp(sk_X509_value(certificates, 1), second.get()), 0);
    // load_certs hands over a stack the caller owns, so the stack and every certificate in it are
    // freed here.
    sk_X509_pop_free(certificates, X509_free);
}

TEST_F(VerifyStoreTest, LoadCertsWithoutCertificatesFailsAndFreesTheStack)
{
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    writeTextFile(path("key.pem"), pkcs8PrivateKeyPem(key.get()));
    // A pre-allocated empty stack, so the test can show that on failure load_certs frees it and
    // sets the pointer to null.
    STACK_OF(X509)* certificates = sk_X509_new_null();
    EXPECT_EQ(load_certs(messages.get(), path("key.pem").c_str(), &certificates), 0);
    EXPECT_EQ(certificates, nullptr);
    // rfind with position 0 equal to 0 checks that the messages start with this line.
    EXPECT_EQ(memoryText(messages.get()).rfind("unable to load certificates\n", 0), 0u);

    const OpenSslPtr<BIO> crlMessages(BIO_new(BIO_s_mem()));
    // With a null output pointer the failure text names CRLs instead of certificates.
    EXPECT_EQ(load_certs(crlMessages.get(), path("key.pem").c_str(), nullptr), 0);
    EXPECT_EQ(memoryText(crlMessages.get()).rfind("unable to load CRLs\n", 0), 0u);
    // certificates is already null here, and a missing file also gives 0.
    EXPECT_EQ(load_certs(messages.get(), path("missing.pem").c_str(), &certificates), 0);
}

TEST(StdinBio, FreeingTheBioLeavesStandardInputOpen)
{
    // Runs once with format 0 and once with BIO_FORMAT_TEXT, so both ways of opening standard
    // input are checked.
    for (const int format : {0, BIO_FORMAT_TEXT}) {
        BIO* input = dup_bio_in(format);
        ASSERT_NE(input, nullptr);
        FILE* file = nullptr;
        BIO_get_fp(input, &file);
        EXPECT_EQ(file, stdin);
        BIO_free(input);
        // F_GETFD returns -1 on a closed descriptor, so this shows BIO_free did not close
        // descriptor 0.
        EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
    }
}

}  // namespace
