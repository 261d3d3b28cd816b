/*
 * Builds CCertificate summaries from OpenSSL certificates. X509CertToCCertificate fills subject
 * and issuer through X509CertToDN, which reads five attributes with X509NameToString, then reads
 * the validity times and the serial as hexadecimal. Each name entry is converted to UTF-8 by
 * utf8Text, which falls back to the stored bytes, and is then cut at its first zero character. A
 * field that cannot be read stays empty or zeroed, so a null certificate yields a blank summary.
 */
#include "CertificateSummary.h"

#include "OpenSslOwners.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <algorithm>

namespace {

// The entry's bytes as stored, for the rare string type that has no UTF-8 form.
std::string storedBytes(const ASN1_STRING* data)
{
    const auto* bytes = reinterpret_cast<const char*>(ASN1_STRING_get0_data(data));
    const int length = ASN1_STRING_length(data);
    // A missing buffer or a non-positive length gives an empty string.
    if (bytes == nullptr || length <= 0) {
        return std::string();
    }
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::string utf8Text(const ASN1_STRING* data)
{
    unsigned char* converted = nullptr;
    const int length = ASN1_STRING_to_UTF8(&converted, data);
    // The owner frees the converted buffer on both return paths.
    const OpenSslBytesPtr owner(converted);
    if (length < 0 || converted == nullptr) {
        return storedBytes(data);
    }
    return std::string(reinterpret_cast<const char*>(converted), static_cast<std::size_t>(length));
}

std::string upToFirstZero(const std::string& text)
{
    // When there is no zero, find gives npos, and the min keeps the whole text.
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

std::string serialHex(const X509* certificate)
{
    const BignumPtr number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
    if (!number) {
        return std::string();
    }
    const OpenSslTextPtr hex(BN_bn2hex(number.get()));
    return hex ? std::string(hex.get()) : std::string();
}

void readTime(const ASN1_TIME* time, std::tm& broken)
{
    std::tm converted{};
    // On failure the target is left as it was; a fresh CCertificate keeps its zeroed std::tm.
    if (time != nullptr && ASN1_TIME_to_tm(time, &converted) == 1) {
        broken = converted;
    }
}

}  // namespace

std::string X509NameToString(X509_NAME* name, int nid)
{
    if (name == nullptr) {
        return std::string();
    }
    // Starting the search at -1 finds the first entry with this NID; later duplicates are ignored.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0) {
        return std::string();
    }
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    if (data == nullptr) {
        return std::string();
    }
    // Converted rather than copied: a BMPString's raw bytes are UTF-16 and would stop at the
    // first zero byte, an empty name.
    return upToFirstZero(utf8Text(data));
}

void X509CertToDN(X509_NAME* name, CDN& dn)
{
    dn.commonName = X509NameToString(name, NID_commonName);
    dn.country = X509NameToString(name, NID_countryName);
    dn.locality = X509NameToString(name, NID_localityName);
    dn.organization = X509NameToString(name, NID_organizationName);
    dn.email = X509NameToString(name, NID_rfc822Mailbox);
}

CCertificate X509CertToCCertificate(X509* certificate)
{
    CCertificate summary;
    if (certificate == nullptr) {
        return summary;
    }
    X509CertToDN(X509_get_subject_name(certificate), summary.subject);
    X509CertToDN(X509_get_issuer_name(certificate), summary.issuer);
    readTime(X509_get0_notAfter(certificate), summary.notAfter);
    readTime(X509_get0_notBefore(certificate), summary.notBefore);
    summary.serial = serialHex(certificate);
    return summary;
}
