// The default trust every TLS context of this program gets: the trust file's certificates from
// one shared copy, and a verdict on a certificate that is always OpenSSL's own.
#include <gtest/gtest.h>

#include "TemporaryDirectory.h"
#include "TestCertificateAuthority.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using vantorel::testing::TemporaryDirectory;
using vantorel::testing::TestCertificateAuthority;

// A single deleter with one overload per OpenSSL type, so each Owned<T> is released by the
// matching free function.
struct Free
{
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
    void operator()(X509_STORE_CTX* verification) const { X509_STORE_CTX_free(verification); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// Points SSL_CERT_FILE at a file for one scope.
class TrustFile
{
public:
    // The previous value is copied into the optional before setenv runs, because setenv may
    // invalidate the pointer that getenv returned. The last argument, 1, overwrites any existing
    // value.
    explicit TrustFile(const std::string& path)
    {
        if (const char* previous = std::getenv("SSL_CERT_FILE"))
        {
            m_previous = previous;
        }
        ::setenv("SSL_CERT_FILE", path.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if there was none before.
    ~TrustFile()
    {
        if (m_previous)
        {
            ::setenv("SSL_CERT_FILE", m_previous->c_str(), 1);
        }
        else
        {
            ::unsetenv("SSL_CERT_FILE");
        }
    }
    // A copy would restore the variable a second time in its own destructor.
    TrustFile(const TrustFile&) = delete;
    TrustFile& operator=(const TrustFile&) = delete;

private:
    std::optional<std::string> m_previous;
};

// Returns null when the file cannot be opened or holds no PEM certificate. The file is closed
// before returning in the second case too.
Owned<X509> readCertificate(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
    {
        return nullptr;
    }
    Owned<X509> certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return certificate;
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // The stream is a temporary, so the file is flushed and closed at the end of the statement.
    // trunc replaces any earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A TLS context with the default trust, as the HTTP library makes one for each connection.
Owned<SSL_CTX> contextWithDefaultTrust()
{
    // EXPECT rather than ASSERT, because ASSERT works only in functions that return void.
    Owned<SSL_CTX> context(SSL_CTX_new(TLS_client_method()));
    EXPECT_TRUE(context);
    EXPECT_EQ(SSL_CTX_set_default_verify_paths(context.get()), 1);
    return context;
}

// X509_V_OK, or why the certificate is not trusted.
int verdict(X509_STORE* store, X509* leaf)
{
    // -1 stands for "could not verify at all" and differs from X509_V_OK.
    Owned<X509_STORE_CTX> verification(X509_STORE_CTX_new());
    if (!verification || X509_STORE_CTX_init(verification.get(), store, leaf, nullptr) != 1)
    {
        return -1;
    }
    // The return value is not needed: the error stored in the context holds the verdict, and it is
    // X509_V_OK on success.
    X509_verify_cert(verification.get());
    return X509_STORE_CTX_get_error(verification.get());
}

// OpenSSL's own default trust, which no context of this program gets any more.
int opensslVerdict(X509* leaf)
{
    // A fresh store loaded from the default paths, which OpenSSL takes from SSL_CERT_FILE when
    // that variable is set. It shares nothing with the contexts made above.
    Owned<X509_STORE> store(X509_STORE_new());
    X509_STORE_set_default_paths(store.get());
    return verdict(store.get(), leaf);
}

// Returns the certificate only when the store holds exactly one object, and null otherwise. The
// pointer is borrowed from the store (get0) and must not be freed.
X509* onlyCertificateIn(X509_STORE* store)
{
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    return sk_X509_OBJECT_num(objects) == 1 ? X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, 0)) : nullptr;
}

// Members are built in declaration order, so the directory exists before both authorities create
// files under it. server is the leaf certificate issued by authority.
class SharedTrustStoreTest : public testing::Test
{
protected:
    TemporaryDirectory directory{"vantorel-shared-trust"};
    TestCertificateAuthority authority{directory.path() / "own"};
    TestCertificateAuthority otherAuthority{directory.path() / "other"};
    Owned<X509> server = readCertificate(authority.serverCertFile());
};

TEST_F(SharedTrustStoreTest, ContextsTakeTheTrustFileFromOneParsedCopy)
{
    const TrustFile trust(authority.caFile());
    const Owned<SSL_CTX> first = contextWithDefaultTrust();
    // OpenSSL's own default would hold the file's certificate already.
    EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(first.get()))), 0);

    // The store is empty before this first verification. After it, each store is expected to hold
    // the trust file's single certificate.
    ASSERT_EQ(verdict(SSL_CTX_get_cert_store(first.get()), server.get()), X509_V_OK);
    const Owned<SSL_CTX> second = contextWithDefaultTrust();
    ASSERT_EQ(verdict(SSL_CTX_get_cert_store(second.get()), server.get()), X509_V_OK);
    X509* firstCa = onlyCertificateIn(SSL_CTX_get_cert_store(first.get()));
    ASSERT_NE(firstCa, nullptr);
    // The same pointer in both stores means both contexts use one parsed certificate instead of
    // each parsing the file again.
    EXPECT_EQ(onlyCertificateIn(SSL_CTX_get_cert_store(second.get())), firstCa);
}

TEST_F(SharedTrustStoreTest, VerdictIsOpenSslsOwnForEveryTrustFile)
{
    const std::filesystem::path bundle = directory.path() / "system-and-own.pem";
    // OpenSSL's built-in bundle path. It is read directly, so it is not affected by SSL_CERT_FILE.
    const char* systemBundle = X509_get_default_cert_file();
    writeFile(bundle, readFile(systemBundle) + readFile(authority.caFile()));
    const struct
    {
        const char* title;
        std::string trustFile;
        bool trusted;
    } cases[] = {
        {"the server's own CA", authority.caFile(), true},
        {"the system bundle and the server's CA", bundle.string(), true},
        {"another CA of the same name", otherAuthority.caFile(), false},
        {"the system bundle alone", systemBundle, false},
        {"a file that does not exist", (directory.path() / "missing.pem").string(), false},
    };
    // Each case compares the context's verdict with a store loaded independently. The shared copy
    // must therefore agree with OpenSSL in every case, including a missing file, where both
    // reject.
    for (const auto& trustCase : cases)
    {
        SCOPED_TRACE(trustCase.title);
        // Scoped to one iteration, so each case starts from the variable's value before the test.
        const TrustFile trust(trustCase.trustFile);
        const Owned<SSL_CTX> context = contextWithDefaultTrust();
        const int shared = verdict(SSL_CTX_get_cert_store(context.get()), server.get());
        EXPECT_EQ(shared, opensslVerdict(server.get()));
        EXPECT_EQ(shared == X509_V_OK, trustCase.trusted);
    }
}

TEST_F(SharedTrustStoreTest, AReplacedTrustFileIsReadAgain)
{
    const std::filesystem::path trustPath = directory.path() / "trust.pem";
    writeFile(trustPath, readFile(authority.caFile()));
    const TrustFile trust(trustPath.string());
    // The temporary context lives until the end of this statement, after its store has been used.
    ASSERT_EQ(verdict(SSL_CTX_get_cert_store(contextWithDefaultTrust().get()), server.get()), X509_V_OK);

    const std::filesystem::path replacement = directory.path() / "trust.pem.new";
    writeFile(replacement, readFile(otherAuthority.caFile()));
    // The rename gives the trust path a different file with different content. The next context
    // must read that new file: the old server stops being trusted and the other authority's server
    // becomes trusted.
    std::filesystem::rename(replacement, trustPath);
    EXPECT_NE(verdict(SSL_CTX_get_cert_store(contextWithDefaultTrust().get()), server.get()), X509_V_OK);
    const Owned<X509> otherServer = readCertificate(otherAuthority.serverCertFile());
    EXPECT_EQ(verdict(SSL_CTX_get_cert_store(contextWithDefaultTrust().get()), otherServer.get()), X509_V_OK);
}

} // namespace
