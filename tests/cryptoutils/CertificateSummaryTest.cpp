/*
 * Builds self-signed certificates with chosen subject entries and serials, then checks how
 * X509CertToCCertificate, X509NameToString and X509CertToDN turn them into plain summaries.
 * certificateWith makes a fresh EC key and uses it both as the subject key and as the signing key,
 * so issuer and subject names match. The tests cover serial formatting, conversion of several
 * ASN.1 string types to UTF-8, which of repeated entries wins, and UTC validity fields. They also
 * check that null inputs yield empty strings.
 */
#include "TestPki.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>

namespace {

using vantorel::testing::OpenSslPtr;

// The null issuer certificate and the same key passed twice make the result self-signed. The
// serial defaults to 1 when a test does not care about it.
OpenSslPtr<X509> certificateWith(const std::vector<NameEntry>& subject, long serial = 1)
{
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    return issueCertificate({subject, serial, false}, key.get(), nullptr, key.get());
}

TEST(CertificateSummary, SerialsAreUppercaseHexWithWholeBytesAndASign)
{
    struct Case {
        long serial;
        const char* hex;
    };
    // Serials are written as whole bytes in uppercase hex: 10 becomes 0A, not A, and 0x1234 stays
    // 1234. Zero is the single digit 0, and a negative serial keeps its padded bytes after the
    // minus sign.
    for (const Case& number : {Case{10, "0A"}, Case{161, "A1"}, Case{0, "0"}, Case{-10, "-0A"}, Case{0x1234, "1234"}}) {
        const OpenSslPtr<X509> certificate = certificateWith(commonNameOnly("n"), number.serial);
        EXPECT_EQ(X509CertToCCertificate(certificate.get()).serial, number.hex) << number.serial;
    }
}

TEST(CertificateSummary, NamesOfEveryStringTypeReadAsUtf8)
{
    // The three entries are stored as BMP, UTF-8 and printable strings. A BMPString holds two-byte
    // characters, so each value must be converted to UTF-8 rather than copied as raw bytes.
    const OpenSslPtr<X509> certificate = certificateWith({{NID_commonName, "Bmp Name", V_ASN1_BMPSTRING},
                                                          {NID_organizationName, "Zo\xC3\xAB & Co", V_ASN1_UTF8STRING},
                                                          {NID_localityName, "Plain", V_ASN1_PRINTABLESTRING}});
    const CCertificate summary = X509CertToCCertificate(certificate.get());
    EXPECT_EQ(summary.subject.commonName, "Bmp Name");
    EXPECT_EQ(summary.subject.organization, "Zo\xC3\xAB & Co");
    EXPECT_EQ(summary.subject.locality, "Plain");
    // No country entry was added, so a missing attribute reads as an empty string.
    EXPECT_EQ(summary.subject.country, "");
    // Self-signed: the issuer is the same name.
    EXPECT_EQ(summary.issuer.commonName, "Bmp Name");
}

TEST(CertificateSummary, TheFirstEntryCountsAndOnlyTheMailAttributeIsTheEmail)
{
    // Two common names and a PKCS#9 email attribute: a lookup must return the first common name,
    // and the PKCS#9 attribute must not count as the rfc822 mailbox.
    const OpenSslPtr<X509> certificate =
        certificateWith({{NID_commonName, "First", V_ASN1_UTF8STRING},
                         {NID_commonName, "Second", V_ASN1_UTF8STRING},
                         {NID_pkcs9_emailAddress, "pkcs9@example.org", V_ASN1_IA5STRING}});
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    EXPECT_EQ(X509NameToString(subject, NID_commonName), "First");
    EXPECT_EQ(X509NameToString(subject, NID_rfc822Mailbox), "");
    EXPECT_EQ(X509NameToString(subject, NID_pkcs9_emailAddress), "pkcs9@example.org");
    // The email field starts out stale and must end up empty. X509CertToDN resets fields the
    // subject has no entry for, and the PKCS#9 entry does not fill the email field.
    CDN dn;
    dn.email = "stale";
    X509CertToDN(subject, dn);
    EXPECT_EQ(dn.commonName, "First");
    EXPECT_EQ(dn.email, "");
    EXPECT_EQ(X509NameToString(nullptr, NID_commonName), "");
}

TEST(CertificateSummary, ValidityIsBrokenDownInUtc)
{
    const OpenSslPtr<X509> certificate = certificateWith(commonNameOnly("n"));
    const CCertificate summary = X509CertToCCertificate(certificate.get());
    std::tm notBefore{};
    std::tm notAfter{};
    // The expected fields come from OpenSSL's own ASN1_TIME conversion. ASSERT stops the test if
    // that conversion fails, so the zeroed tm structs are never compared.
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notBefore(certificate.get()), &notBefore), 1);
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(certificate.get()), &notAfter), 1);
    EXPECT_EQ(summary.notBefore.tm_year, notBefore.tm_year);
    EXPECT_EQ(summary.notBefore.tm_yday, notBefore.tm_yday);
    EXPECT_EQ(summary.notBefore.tm_hour, notBefore.tm_hour);
    EXPECT_EQ(summary.notAfter.tm_year, notAfter.tm_year);
    EXPECT_EQ(summary.notAfter.tm_yday, notAfter.tm_yday);
    EXPECT_EQ(summary.notAfter.tm_min, notAfter.tm_min);
    // A null certificate gives a summary whose serial is empty.
    EXPECT_EQ(X509CertToCCertificate(nullptr).serial, "");
}

}  // namespace
