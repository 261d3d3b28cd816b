#include "TestPki.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

using vantorel::testing::OpenSslPtr;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(std::string("OpenSSL failed: ") + what);
    }
}

void addName(X509_NAME* name, const NameEntry& entry)
{
    if (entry.stringType == V_ASN1_BMPSTRING) {
        // Big-endian UTF-16 of ASCII text: the case whose raw bytes begin with a zero byte.
        std::string utf16;
        for (const char character : entry.value) {
            utf16 += '\0';
            utf16 += character;
        }
        // A string type rather than an MBSTRING_ one: the bytes are stored as they are.
        check(X509_NAME_add_entry_by_NID(name, entry.nid, V_ASN1_BMPSTRING,
                                         reinterpret_cast<const unsigned char*>(utf16.data()),
                                         static_cast<int>(utf16.size()), -1, 0) == 1,
              "add BMPString entry");
        return;
    }
    const int type = entry.stringType == V_ASN1_UTF8STRING ? MBSTRING_UTF8 : MBSTRING_ASC;
    check(X509_NAME_add_entry_by_NID(name, entry.nid, type, reinterpret_cast<const unsigned char*>(entry.value.data()),
                                     static_cast<int>(entry.value.size()), -1, 0) == 1,
          "add name entry");
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    const OpenSslPtr<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension != nullptr, "extension");
    check(X509_add_ext(certificate, extension.get(), -1) == 1, "add extension");
}

}  // namespace

OpenSslPtr<EVP_PKEY> makeRsaKey(int bits)
{
    OpenSslPtr<EVP_PKEY> key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    check(key != nullptr, "RSA key");
    return key;
}

OpenSslPtr<EVP_PKEY> makeEcKey()
{
    OpenSslPtr<EVP_PKEY> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key");
    return key;
}

std::vector<NameEntry> commonNameOnly(const std::string& commonName)
{
    return {{NID_commonName, commonName, V_ASN1_UTF8STRING}};
}

OpenSslPtr<X509> issueCertificate(const CertificateRequest& request, EVP_PKEY* subjectKey, X509* issuer,
                                  EVP_PKEY* issuerKey)
{
    OpenSslPtr<X509> certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    check(X509_set_version(certificate.get(), 2) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), request.serial) == 1, "serial");
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    check(X509_set_pubkey(certificate.get(), subjectKey) == 1, "public key");
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    for (const NameEntry& entry : request.subject) {
        addName(subject, entry);
    }
    check(X509_set_issuer_name(certificate.get(), issuer != nullptr ? X509_get_subject_name(issuer) : subject) == 1,
          "issuer");
    addExtension(certificate.get(), issuer, NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), issuer, NID_authority_key_identifier, "keyid:always");
    if (request.isCa) {
        addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), issuer, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    }
    check(X509_sign(certificate.get(), issuerKey, EVP_sha256()) > 0, "sign certificate");
    return certificate;
}

std::string certificatePem(X509* certificate)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "certificate PEM");
    return memoryText(bio.get());
}

std::string certificateDer(X509* certificate)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    check(i2d_X509_bio(bio.get(), certificate) == 1, "certificate DER");
    return memoryText(bio.get());
}

std::string traditionalPrivateKeyPem(EVP_PKEY* key, const std::string& password)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    const EVP_CIPHER* cipher = password.empty() ? nullptr : EVP_aes_256_cbc();
    auto* passwordBytes = reinterpret_cast<unsigned char*>(const_cast<char*>(password.data()));
    check(PEM_write_bio_PrivateKey_traditional(bio.get(), key, cipher, passwordBytes, static_cast<int>(password.size()),
                                               nullptr, nullptr) == 1,
          "traditional private key PEM");
    return memoryText(bio.get());
}

std::string pkcs8PrivateKeyPem(EVP_PKEY* key, const std::string& password)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (password.empty()) {
        check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PKCS#8 PEM");
    } else {
        check(PEM_write_bio_PKCS8PrivateKey(bio.get(), key, EVP_des_ede3_cbc(), password.data(),
                                            static_cast<int>(password.size()), nullptr, nullptr) == 1,
              "encrypted PKCS#8 PEM");
    }
    return memoryText(bio.get());
}

std::string encryptedPkcs8Der(EVP_PKEY* key, const std::string& password, Pkcs8Encryption encryption)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    const int length = static_cast<int>(password.size());
    const int written =
        encryption == Pkcs8Encryption::Pbes2
            ? i2d_PKCS8PrivateKey_bio(bio.get(), key, EVP_des_ede3_cbc(), password.data(), length, nullptr, nullptr)
            : i2d_PKCS8PrivateKey_nid_bio(bio.get(), key, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, password.data(),
                                          length, nullptr, nullptr);
    check(written == 1, "encrypted PKCS#8 DER");
    return memoryText(bio.get());
}

std::string pbes2Pkcs8Der(EVP_PKEY* key, const std::string& password, int prfNid, long iterations)
{
    const std::unique_ptr<PKCS8_PRIV_KEY_INFO, void (*)(PKCS8_PRIV_KEY_INFO*)> info(EVP_PKEY2PKCS8(key),
                                                                                    PKCS8_PRIV_KEY_INFO_free);
    check(info != nullptr, "PKCS#8 private key");
    X509_ALGOR* parameters =
        PKCS5_pbe2_set_iv(EVP_des_ede3_cbc(), static_cast<int>(iterations), nullptr, 0, nullptr, prfNid);
    check(parameters != nullptr, "PBES2 parameters");
    // The encrypted key owns the parameters once it is made.
    const std::unique_ptr<X509_SIG, void (*)(X509_SIG*)> encrypted(
        PKCS8_set0_pbe(password.data(), static_cast<int>(password.size()), info.get(), parameters), X509_SIG_free);
    if (!encrypted) {
        X509_ALGOR_free(parameters);
    }
    check(encrypted != nullptr, "PBES2 encryption");
    unsigned char* der = nullptr;
    const int length = i2d_X509_SIG(encrypted.get(), &der);
    check(length > 0, "encrypted PKCS#8 DER");
    const OpenSslPtr<unsigned char> owner(der);
    return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

namespace {

template <typename Parameters>
using ParametersPtr = std::unique_ptr<Parameters, void (*)(Parameters*)>;

// Replaces a parameter sequence by the same one with its iteration count changed.
template <typename Parameters>
void setIterations(const ASN1_ITEM* item, void (*free)(Parameters*), ASN1_TYPE*& parameter,
                   ASN1_INTEGER* Parameters::*iterations, long count)
{
    const ParametersPtr<Parameters> decoded(static_cast<Parameters*>(ASN1_TYPE_unpack_sequence(item, parameter)), free);
    check(decoded != nullptr, "PBE parameters");
    check(ASN1_INTEGER_set(decoded.get()->*iterations, count) == 1 &&
              ASN1_TYPE_pack_sequence(item, decoded.get(), &parameter) != nullptr,
          "iteration count");
}

}  // namespace

std::string withIterationCount(const std::string& encryptedDer, long iterations)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(encryptedDer.data());
    const std::unique_ptr<X509_SIG, void (*)(X509_SIG*)> info(
        d2i_X509_SIG(nullptr, &cursor, static_cast<long>(encryptedDer.size())), X509_SIG_free);
    check(info != nullptr, "encrypted PKCS#8 DER");
    X509_ALGOR* algorithm = nullptr;
    X509_SIG_getm(info.get(), &algorithm, nullptr);
    if (OBJ_obj2nid(algorithm->algorithm) == NID_pbes2) {
        const ParametersPtr<PBE2PARAM> pbes2(
            static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), algorithm->parameter)),
            PBE2PARAM_free);
        check(pbes2 != nullptr, "PBES2 parameters");
        setIterations(ASN1_ITEM_rptr(PBKDF2PARAM), PBKDF2PARAM_free, pbes2->keyfunc->parameter, &PBKDF2PARAM::iter,
                      iterations);
        check(ASN1_TYPE_pack_sequence(ASN1_ITEM_rptr(PBE2PARAM), pbes2.get(), &algorithm->parameter) != nullptr,
              "PBES2 parameters");
    } else {
        setIterations(ASN1_ITEM_rptr(PBEPARAM), PBEPARAM_free, algorithm->parameter, &PBEPARAM::iter, iterations);
    }
    unsigned char* der = nullptr;
    const int length = i2d_X509_SIG(info.get(), &der);
    check(length > 0, "encrypted PKCS#8 DER");
    const OpenSslPtr<unsigned char> owner(der);
    return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

std::string pemOf(const std::string& der, const char* label)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio(bio.get(), label, "", reinterpret_cast<const unsigned char*>(der.data()),
                        static_cast<long>(der.size())) > 0,
          "PEM");
    return memoryText(bio.get());
}

std::string memoryText(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string publicKeyPem(EVP_PKEY* key)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_PUBKEY(bio.get(), key) == 1, "public key PEM");
    return memoryText(bio.get());
}

void writeTextFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
