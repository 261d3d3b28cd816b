#include "BoundedCall.h"
#include "CsrChecks.h"
#include "MbedTlsOwners.h"
#include "OpenSslDeleter.h"
#include "RecordingLogTarget.h"
#include "TestPki.h"
#include "cryptoutils.h"

#include <mbedtls/ecp.h>
#include <mbedtls/x509_csr.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>

namespace {

using Records = std::vector<RecordingLogTarget::Record>;

const char SUBJECT[] = "CN=Mari Maasikas,O=Vantorel,C=EE";
const char SUBJECT_LINE[] = "/CN=Mari Maasikas/O=Vantorel/C=EE";
const char PASSWORD[] = "correct horse";

using vantorel::testing::OpenSslPtr;
using Pkey = OpenSslPtr<EVP_PKEY>;

Pkey readPrivateKey(const std::string& pem)
{
    const OpenSslPtr<BIO> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Pkey(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

// One RSA-2048 key made by OpenSSL, in the PEM forms a caller may hand in.
class PemKeys {
public:
    PemKeys() : m_key(makeRsaKey(2048)) {}

    std::string pkcs8() const { return pkcs8PrivateKeyPem(m_key.get()); }
    std::string pkcs1() const { return traditionalPrivateKeyPem(m_key.get()); }
    // The old encrypted PEM form with AES-256-CBC, which mbed TLS 2.28 reads.
    std::string encrypted() const { return traditionalPrivateKeyPem(m_key.get(), PASSWORD); }
    // Encrypted PKCS#8 with 3DES, which mbed TLS 2.28 reads (it does not read the AES default).
    std::string encryptedPkcs8() const { return pkcs8PrivateKeyPem(m_key.get(), PASSWORD); }
    std::string publicPem() const { return publicKeyPem(m_key.get()); }
    // Encrypted PKCS#8 naming an iteration count of 0x7FFFFFFF, as DER or PEM.
    std::string endlessDerivation(Pkcs8Encryption encryption, bool pem) const
    {
        const std::string der = withIterationCount(encryptedPkcs8Der(m_key.get(), PASSWORD, encryption), 0x7FFFFFFF);
        return pem ? pemOf(der, "ENCRYPTED PRIVATE KEY") : der;
    }

private:
    Pkey m_key;
};

void parseKey(PkContext& key, const std::string& pem)
{
    ASSERT_EQ(mbedtls_pk_parse_key(key.get(), reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1,
                                   nullptr, 0),
              0);
}

// The private number of one EC key with the public point of another, as the key file says it
// (SEC1 PEM). mbed TLS reads the point from the file as it is.
std::string ecKeyWithAnotherPublicPoint(EVP_PKEY* own, EVP_PKEY* other)
{
    PkContext key;
    PkContext donor;
    parseKey(key, pkcs8PrivateKeyPem(own));
    parseKey(donor, pkcs8PrivateKeyPem(other));
    EXPECT_EQ(mbedtls_ecp_copy(&mbedtls_pk_ec(*key.get())->Q, &mbedtls_pk_ec(*donor.get())->Q), 0);
    std::array<unsigned char, 4096> pem{};
    EXPECT_EQ(mbedtls_pk_write_key_pem(key.get(), pem.data(), pem.size()), 0);
    return reinterpret_cast<const char*>(pem.data());
}

class SoftwareCsrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_keys = std::make_unique<PemKeys>(); }
    static void TearDownTestSuite() { s_keys.reset(); }

    void expectSha256RequestFor(const std::string& request, const std::string& publicKeyPem)
    {
        const CsrFacts facts = inspectCsr(request);
        EXPECT_TRUE(facts.selfSignatureVerifies) << facts.verifierOutput;
        EXPECT_EQ(facts.subject, SUBJECT_LINE);
        EXPECT_EQ(facts.signatureNid, NID_sha256WithRSAEncryption);
        EXPECT_FALSE(facts.keyUsage.has_value());
        EXPECT_TRUE(samePublicKey(facts.publicKeyPem, publicKeyPem));
    }

    static std::unique_ptr<PemKeys> s_keys;
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    std::string csrPem;
};

std::unique_ptr<PemKeys> SoftwareCsrTest::s_keys;

TEST_F(SoftwareCsrTest, ANewKeyComesWithItsRequestAsPkcs1Pem)
{
    std::string keyPem = "an earlier key";
    ASSERT_TRUE(crypto.bGenerateCSR(SUBJECT, csrPem, keyPem));
    EXPECT_EQ(csrPem.rfind("-----BEGIN CERTIFICATE REQUEST-----\n", 0), 0u) << csrPem;
    EXPECT_EQ(keyPem.rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);

    const Pkey key = readPrivateKey(keyPem);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 2048);
    BIGNUM* exponentValue = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key.get(), "e", &exponentValue), 1);
    const OpenSslPtr<BIGNUM> exponent(exponentValue);
    EXPECT_EQ(BN_get_word(exponent.get()), 65537u);
    expectSha256RequestFor(csrPem, publicKeyPem(key.get()));
    EXPECT_TRUE(log.records().empty());
}

TEST_F(SoftwareCsrTest, ARejectedSubjectYieldsNeitherRequestNorKey)
{
    std::string keyPem = "an earlier key";
    csrPem = "an earlier request";
    EXPECT_FALSE(crypto.bGenerateCSR("XX=unknown attribute", csrPem, keyPem));
    EXPECT_TRUE(csrPem.empty());
    EXPECT_TRUE(keyPem.empty());
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{40, "Failed to set csr subject name: " +
                                                                    std::to_string(MBEDTLS_ERR_X509_UNKNOWN_OID)}));
    std::string text;
    errorToStr(MBEDTLS_ERR_X509_UNKNOWN_OID, text);
    EXPECT_EQ(log.records()[1], (RecordingLogTarget::Record{40, text}));
}

TEST_F(SoftwareCsrTest, PemKeysPlainAndEncryptedGiveRequestsForThatKey)
{
    struct Case {
        const char* name;
        std::string keyPem;
        std::string password;
    };
    const Case cases[] = {
        {"PKCS#8", s_keys->pkcs8(), ""},
        {"PKCS#1", s_keys->pkcs1(), ""},
        {"encrypted, right password", s_keys->encrypted(), PASSWORD},
        {"encrypted PKCS#8, right password", s_keys->encryptedPkcs8(), PASSWORD},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        csrPem.clear();
        ASSERT_TRUE(crypto.bGenerateCSRFromPEMKey(SUBJECT, csrPem, entry.keyPem, entry.password));
        expectSha256RequestFor(csrPem, s_keys->publicPem());
    }
    EXPECT_TRUE(log.records().empty());
}

TEST_F(SoftwareCsrTest, TheIndependentCheckNoticesATamperedSignature)
{
    ASSERT_TRUE(crypto.bGenerateCSRFromPEMKey(SUBJECT, csrPem, s_keys->pkcs8(), ""));
    const OpenSslPtr<BIO> in(BIO_new_mem_buf(csrPem.data(), static_cast<int>(csrPem.size())));
    const OpenSslPtr<X509_REQ> request(PEM_read_bio_X509_REQ(in.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(request);
    unsigned char* derBytes = nullptr;
    const int length = i2d_X509_REQ(request.get(), &derBytes);
    const OpenSslPtr<unsigned char> der(derBytes);
    ASSERT_GT(length, 0);
    der.get()[length - 1] ^= 0x01;  // the last byte of the signature
    const unsigned char* cursor = der.get();
    const OpenSslPtr<X509_REQ> tampered(d2i_X509_REQ(nullptr, &cursor, length));
    ASSERT_TRUE(tampered);
    const OpenSslPtr<BIO> out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509_REQ(out.get(), tampered.get());

    const CsrFacts facts = inspectCsr(memoryText(out.get()));
    EXPECT_FALSE(facts.selfSignatureVerifies) << facts.verifierOutput;
    EXPECT_NE(facts.verifierOutput.find("verify failure"), std::string::npos) << facts.verifierOutput;
}

TEST_F(SoftwareCsrTest, AKeyThatCannotBeReadFailsQuietlyAndLeavesTheRequestAlone)
{
    const std::pair<std::string, std::string> cases[] = {
        {s_keys->encrypted(), "wrong horse"},
        {s_keys->encrypted(), ""},
        {s_keys->encryptedPkcs8(), "wrong horse"},
        {"-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n", ""},
        {"", ""},
    };
    for (const auto& [keyPem, password] : cases) {
        csrPem = "untouched";
        EXPECT_FALSE(crypto.bGenerateCSRFromPEMKey(SUBJECT, csrPem, keyPem, password));
        EXPECT_EQ(csrPem, "untouched");
    }
    EXPECT_TRUE(log.records().empty());
}

TEST_F(SoftwareCsrTest, AKeyWhosePublicPointIsNotItsOwnIsRefusedLikeAnUnreadKey)
{
    const Pkey own = makeEcKey();
    const Pkey other = makeEcKey();
    const std::string mismatched = ecKeyWithAnotherPublicPoint(own.get(), other.get());
    const Pkey mismatchedAsRead = readPrivateKey(mismatched);
    ASSERT_TRUE(mismatchedAsRead);
    const std::pair<std::string, std::string> cases[] = {
        {mismatched, ""},
        {pkcs8PrivateKeyPem(mismatchedAsRead.get(), PASSWORD), PASSWORD},
    };
    for (const auto& [keyPem, password] : cases) {
        csrPem = "untouched";
        EXPECT_FALSE(crypto.bGenerateCSRFromPEMKey(SUBJECT, csrPem, keyPem, password));
        EXPECT_EQ(csrPem, "untouched");
    }
    EXPECT_TRUE(log.records().empty());

    // The same key with its own point is a request like any other.
    ASSERT_TRUE(crypto.bGenerateCSRFromPEMKey(SUBJECT, csrPem, pkcs8PrivateKeyPem(own.get()), ""));
    const CsrFacts facts = inspectCsr(csrPem);
    EXPECT_TRUE(facts.selfSignatureVerifies) << facts.verifierOutput;
    EXPECT_TRUE(samePublicKey(facts.publicKeyPem, publicKeyPem(own.get())));
}

TEST_F(SoftwareCsrTest, ASubjectThatIsNotUtf8IsRejectedLikeAnyRejectedSubject)
{
    const std::string rejected = "Failed to set csr subject name: " + std::to_string(MBEDTLS_ERR_X509_INVALID_NAME);
    for (const std::string& subject : NOT_UTF8_SUBJECTS) {
        SCOPED_TRACE(subject);
        csrPem = "untouched";
        EXPECT_FALSE(crypto.bGenerateCSRFromPEMKey(subject, csrPem, s_keys->pkcs8(), ""));
        EXPECT_EQ(csrPem, "untouched");
    }
    EXPECT_EQ(log.records(), Records(NOT_UTF8_SUBJECTS.size(), {40, rejected}));

    std::string keyPem;
    EXPECT_FALSE(crypto.bGenerateCSR(NOT_UTF8_SUBJECTS[0], csrPem, keyPem));
    EXPECT_TRUE(csrPem.empty());
    EXPECT_TRUE(keyPem.empty());

    // UTF-8 beyond ASCII is a subject like any other.
    const std::string subject = "CN=M\u00E4e \u0160ahh \U0001D11E";
    ASSERT_TRUE(crypto.bGenerateCSRFromPEMKey(subject, csrPem, s_keys->pkcs8(), ""));
    EXPECT_TRUE(inspectCsr(csrPem).selfSignatureVerifies);
}

TEST_F(SoftwareCsrTest, ASubjectWithAZeroByteIsRefusedNotCutShort)
{
    const std::string rejected = "Failed to set csr subject name: " + std::to_string(MBEDTLS_ERR_X509_INVALID_NAME);
    std::string invalidName;
    errorToStr(MBEDTLS_ERR_X509_INVALID_NAME, invalidName);
    Records expected;
    for (const std::string& subject : SUBJECTS_WITH_ZERO_BYTE) {
        SCOPED_TRACE(::testing::PrintToString(subject));
        csrPem = "untouched";
        EXPECT_FALSE(crypto.bGenerateCSRFromPEMKey(subject, csrPem, s_keys->pkcs8(), ""));
        EXPECT_EQ(csrPem, "untouched");

        std::string keyPem = "an earlier key";
        EXPECT_FALSE(crypto.bGenerateCSR(subject, csrPem, keyPem));
        EXPECT_TRUE(csrPem.empty());
        EXPECT_TRUE(keyPem.empty());
        expected.insert(expected.end(), {{40, rejected}, {40, rejected}, {40, invalidName}});
    }
    EXPECT_EQ(log.records(), expected);
}

TEST_F(SoftwareCsrTest, AKeyThatAsksForEndlessKeyDerivationIsRefusedBeforeItStarts)
{
    const std::pair<const char*, std::string> keys[] = {
        {"PBES2 PEM", s_keys->endlessDerivation(Pkcs8Encryption::Pbes2, true)},
        {"PBES2 DER", s_keys->endlessDerivation(Pkcs8Encryption::Pbes2, false)},
        {"PKCS#12 PBE PEM", s_keys->endlessDerivation(Pkcs8Encryption::Pkcs12Pbe, true)},
    };
    for (const auto& [name, keyText] : keys) {
        SCOPED_TRACE(name);
        // Before the check, each of these ran for some 25 minutes.
        const auto attempt = resultWithin([keyText = keyText] {
            RecordingLogTarget ownLog;
            CCryptoUtils own(&ownLog);
            std::string request = "untouched";
            const bool made = own.bGenerateCSRFromPEMKey(SUBJECT, request, keyText, PASSWORD);
            return std::make_tuple(made, request, ownLog.records());
        });
        ASSERT_TRUE(attempt.has_value()) << "still deriving the key after " << CALL_LIMIT.count() << " s";
        const auto& [made, request, records] = *attempt;
        EXPECT_FALSE(made);
        EXPECT_EQ(request, "untouched");
        EXPECT_TRUE(records.empty());
    }
}

TEST_F(SoftwareCsrTest, WriteCsrReportsTheWritersFailures)
{
    PkContext key;
    const std::string keyPem = s_keys->pkcs8();
    ASSERT_EQ(mbedtls_pk_parse_key(key.get(), reinterpret_cast<const unsigned char*>(keyPem.c_str()), keyPem.size() + 1,
                                   nullptr, 0),
              0);
    CsrWriter writer;
    mbedtls_x509write_csr_set_md_alg(writer.get(), MBEDTLS_MD_SHA256);
    mbedtls_x509write_csr_set_key(writer.get(), key.get());

    EXPECT_EQ(crypto.iWriteCSR(writer.get(), "CN=", csrPem), 0);
    EXPECT_TRUE(inspectCsr(csrPem).selfSignatureVerifies);

    // A public key alone cannot sign the request.
    PkContext publicOnly;
    const std::string publicPem = s_keys->publicPem();
    ASSERT_EQ(mbedtls_pk_parse_public_key(publicOnly.get(), reinterpret_cast<const unsigned char*>(publicPem.c_str()),
                                          publicPem.size() + 1),
              0);
    CsrWriter unsignable;
    mbedtls_x509write_csr_set_md_alg(unsignable.get(), MBEDTLS_MD_SHA256);
    mbedtls_x509write_csr_set_key(unsignable.get(), publicOnly.get());
    csrPem = "untouched";
    const int code = crypto.iWriteCSR(unsignable.get(), "CN=x", csrPem);
    EXPECT_LT(code, 0);
    EXPECT_EQ(csrPem, "untouched");
    EXPECT_EQ(log.records(), (Records{{40, "Failed to write csr: " + std::to_string(code)}}));
}

}  // namespace
