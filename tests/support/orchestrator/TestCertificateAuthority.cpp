#include "TestCertificateAuthority.h"

#include <arpa/inet.h>

#include <array>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vantorel::testing {
namespace {

// Validity bounds in seconds: certificates start one hour in the past and end two days ahead.
constexpr long ONE_HOUR = 60L * 60L;
constexpr long TWO_DAYS = 2L * 24L * ONE_HOUR;

[[noreturn]] void throwOpenSslError(const std::string& what)
{
    std::array<char, 256> text{};
    // Takes the earliest code from the thread's OpenSSL error queue; the 256-byte buffer truncates
    // long messages.
    ERR_error_string_n(ERR_get_error(), text.data(), text.size());
    throw std::runtime_error("test CA: " + what + ": " + text.data());
}

bool isIpLiteral(const std::string& name)
{
    std::array<unsigned char, 16> address{};
    return inet_pton(AF_INET, name.c_str(), address.data()) == 1 ||
           inet_pton(AF_INET6, name.c_str(), address.data()) == 1;
}

EVP_PKEY* newP256Key()
{
    // The caller owns the returned key and must free it, which the OpenSslPtr members and locals
    // do.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) {
        throwOpenSslError("EC key generation");
    }
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    // The issuer is passed so that extensions referring to it, such as the authority key
    // identifier, can be computed; for the CA, issuer and subject are the same certificate.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    OpenSslPtr<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        throwOpenSslError("extension " + value);
    }
}

// Fills everything but the extensions and the signature.
void fillCertificate(X509* certificate, EVP_PKEY* key, const std::string& commonName, X509_NAME* issuerName)
{
    // The serial is a random number of at most 127 bits, drawn anew for each certificate.
    OpenSslPtr<BIGNUM> serial(BN_new());
    if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) == nullptr) {
        throwOpenSslError("serial number");
    }
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Version value 2 means an X.509 v3 certificate, which extensions need. The common name is
    // added before the issuer is set, so with a null issuerName the issuer is a copy of the
    // already filled subject.
    if (X509_set_version(certificate, 2) != 1 ||
        X509_gmtime_adj(X509_getm_notBefore(certificate), -ONE_HOUR) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(certificate), TWO_DAYS) == nullptr ||
        X509_set_pubkey(certificate, key) != 1 ||
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) != 1 ||
        X509_set_issuer_name(certificate, issuerName != nullptr ? issuerName : subject) != 1) {
        throwOpenSslError("certificate fields for " + commonName);
    }
}

void sign(X509* certificate, EVP_PKEY* issuerKey)
{
    // Must run after all extensions are added, because the signature covers them.
    if (X509_sign(certificate, issuerKey, EVP_sha256()) <= 0) {
        throwOpenSslError("signing the certificate");
    }
}

OpenSslPtr<BIO> openForWriting(const std::filesystem::path& file)
{
    // Opens the file for writing, truncating any earlier content; the BIO closes the file when it
    // goes out of scope.
    OpenSslPtr<BIO> bio(BIO_new_file(file.c_str(), "w"));
    if (!bio) {
        throwOpenSslError("cannot write " + file.string());
    }
    return bio;
}

void writeCertificate(X509* certificate, const std::filesystem::path& file)
{
    auto bio = openForWriting(file);
    if (PEM_write_bio_X509(bio.get(), certificate) != 1) {
        throwOpenSslError("writing " + file.string());
    }
}

void writePrivateKey(EVP_PKEY* key, const std::filesystem::path& file)
{
    auto bio = openForWriting(file);
    // The key is written without cipher or passphrase, so it loads without one; its permissions
    // are then cut to owner read and write.
    if (PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throwOpenSslError("writing " + file.string());
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

// m_caKey is declared before m_caCertificate, so the key exists by the time the certificate is
// built.
TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path directory)
    : m_directory(std::move(directory)), m_caKey(newP256Key()), m_caCertificate(X509_new())
{
    if (!m_caCertificate) {
        throwOpenSslError("X509_new");
    }
    // The directory must exist before ca.pem and the server files are written into it.
    std::filesystem::create_directories(m_directory);
    fillCertificate(m_caCertificate.get(), m_caKey.get(), "Vantorel Test CA", nullptr);
    // Marks the certificate as a CA that may sign certificates and CRLs; both extensions are
    // critical, so a verifier that does not understand them must reject the certificate.
    addExtension(m_caCertificate.get(), m_caCertificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(m_caCertificate.get(), m_caCertificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject key identifier is added before the authority key identifier, whose keyid:always
    // draws on the issuer's key id; for the CA, that issuer is this very certificate.
    addExtension(m_caCertificate.get(), m_caCertificate.get(), NID_subject_key_identifier, "hash");
    addExtension(m_caCertificate.get(), m_caCertificate.get(), NID_authority_key_identifier, "keyid:always");
    sign(m_caCertificate.get(), m_caKey.get());
    writeCertificate(m_caCertificate.get(), caFile());
    // Goes through the same path as any other name list, so the default certificate differs only
    // in its names and file locations.
    issueServerCertificate({"127.0.0.1", "localhost"}, serverCertFile(), serverKeyFile());
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::caFile() const
{
    return (m_directory / "ca.pem").string();
}

std::string TestCertificateAuthority::serverCertFile() const
{
    return (m_directory / "server.pem").string();
}

std::string TestCertificateAuthority::serverKeyFile() const
{
    return (m_directory / "server-key.pem").string();
}

void TestCertificateAuthority::issueServerCertificate(const std::vector<std::string>& names,
                                                      const std::filesystem::path& certFile,
                                                      const std::filesystem::path& keyFile) const
{
    if (names.empty()) {
        // Without a name there would be neither a common name nor a subject alternative name.
        throw std::invalid_argument("test CA: a server certificate needs at least one name");
    }
    // Each server certificate gets its own key; the CA key only signs.
    OpenSslPtr<EVP_PKEY> key(newP256Key());
    OpenSslPtr<X509> certificate(X509_new());
    if (!certificate) {
        throwOpenSslError("X509_new");
    }
    // The first name becomes the common name; the issuer name is copied from the CA certificate's
    // subject, which links the two in a chain.
    fillCertificate(certificate.get(), key.get(), names.front(), X509_get_subject_name(m_caCertificate.get()));
    std::string alternativeNames;
    for (const auto& name : names) {
        alternativeNames +=
            (alternativeNames.empty() ? "" : ",") + std::string(isIpLiteral(name) ? "IP:" : "DNS:") + name;
    }
    // Not a CA, and usable only for signatures and TLS server authentication.
    addExtension(certificate.get(), m_caCertificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), m_caCertificate.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), m_caCertificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), m_caCertificate.get(), NID_subject_alt_name, alternativeNames);
    addExtension(certificate.get(), m_caCertificate.get(), NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), m_caCertificate.get(), NID_authority_key_identifier, "keyid:always");
    sign(certificate.get(), m_caKey.get());
    // The key is written before the certificate; both files are overwritten if they already exist.
    writePrivateKey(key.get(), keyFile);
    writeCertificate(certificate.get(), certFile);
}

}  // namespace vantorel::testing
