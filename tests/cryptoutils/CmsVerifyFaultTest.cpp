// CMS verifications that fail inside OpenSSL. This file also runs with the token layer under
// AddressSanitizer: whatever a failed verification leaves allocated is reported at exit.
#include "OpenSslOwners.h"
#include "RecordingLogTarget.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantorel::testing::OpenSslPtr;

const std::string SIGNED_TEXT = "Signed data\n";
// The DER of the SHA-256 algorithm identifier's OID, and an OID beside it that names no digest.
const std::string SHA256_OID("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01", 11);
const std::string UNKNOWN_DIGEST_OID("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x7F", 11);
const std::size_t BASE64_LINE = 64;

std::string base64Lines(const std::string& bytes)
{
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    encoded.resize(static_cast<std::size_t>(length));
    std::string lines;
    for (std::size_t start = 0; start < encoded.size(); start += BASE64_LINE) {
        lines += encoded.substr(start, BASE64_LINE) + "\n";
    }
    return lines;
}

// A detached binary signature (DER) over SIGNED_TEXT whose list of digest algorithms names one
// that OpenSSL does not know, while the signer's own digest and signed attributes are intact:
// the signer verifies, and only the digesting of the content fails.
std::string derWithUnknownDigest(X509* certificate, EVP_PKEY* key)
{
    const BioPtr content(BIO_new_mem_buf(SIGNED_TEXT.data(), static_cast<int>(SIGNED_TEXT.size())));
    const CmsPtr cms(CMS_sign(certificate, key, nullptr, content.get(), CMS_DETACHED | CMS_BINARY));
    EXPECT_TRUE(cms);
    unsigned char* derBytes = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &derBytes);
    const OpenSslBytesPtr owned(derBytes);
    EXPECT_GT(length, 0);
    std::string der(reinterpret_cast<const char*>(derBytes), static_cast<std::size_t>(length));
    // The first occurrence is the signed data's list of digest algorithms.
    const std::size_t position = der.find(SHA256_OID);
    EXPECT_NE(position, std::string::npos);
    der.replace(position, SHA256_OID.size(), UNKNOWN_DIGEST_OID);
    return der;
}

// The same signature in a binary multipart/signed message with its content.
std::string smimeWithUnknownDigest(X509* certificate, EVP_PKEY* key)
{
    return "MIME-Version: 1.0\n"
           "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; micalg=\"sha-256\"; "
           "boundary=\"----SIGNED\"\n\n"
           "------SIGNED\n" +
           SIGNED_TEXT +
           "------SIGNED\n"
           "Content-Type: application/pkcs7-signature; name=\"smime.p7s\"\n"
           "Content-Transfer-Encoding: base64\n\n" +
           base64Lines(derWithUnknownDigest(certificate, key)) + "------SIGNED--\n";
}

// The content comes from the S/MIME message itself, which OpenSSL holds in memory, or from a data
// file beside a DER signature; either way it must be released when the digesting cannot start.
TEST(CmsVerifyFaultTest, ContentWhoseDigestIsUnknownFailsAndIsReleased)
{
    const vantorel::testing::TemporaryDirectory directory("cms-verify-fault");
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    const OpenSslPtr<X509> certificate =
        issueCertificate({commonNameOnly("Unknown Digest Signer"), 7, false}, key.get(), nullptr, key.get());
    const std::string caFile = (directory.path() / "ca.pem").string();
    writeTextFile(caFile, certificatePem(certificate.get()));
    const std::string dataFile = (directory.path() / "data.txt").string();
    writeTextFile(dataFile, SIGNED_TEXT);

    for (const bool smime : {true, false}) {
        SCOPED_TRACE(smime ? "S/MIME" : "DER and data file");
        const std::string signatureFile = (directory.path() / "signature").string();
        writeTextFile(signatureFile, smime ? smimeWithUnknownDigest(certificate.get(), key.get())
                                           : derWithUnknownDigest(certificate.get(), key.get()));
        RecordingLogTarget log;
        CCryptoUtils crypto{&log};
        std::string err;
        std::vector<CCertificate> signers;
        EXPECT_EQ(crypto.rvCMSVerify(err, caFile, signatureFile, dataFile, signers, true, false),
                  static_cast<CK_RV>(CKR_FUNCTION_FAILED));
        EXPECT_EQ(err, "Invalid signature.");
        ASSERT_EQ(signers.size(), 1u);
        EXPECT_EQ(signers[0].subject.commonName, "Unknown Digest Signer");
        ASSERT_FALSE(log.records().empty());
        EXPECT_NE(log.records().back().second.find("unknown digest algorithm"), std::string::npos)
            << log.records().back().second;
    }
}

}  // namespace
