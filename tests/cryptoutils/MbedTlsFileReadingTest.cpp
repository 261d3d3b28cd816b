// Certificate and key files are read into memory and handed to mbed TLS's parsers there. A
// certificate file must reach the parser as mbed TLS's own file reader (mbedtls_x509_crt_parse_file)
// gave it: the file's bytes, with a terminating zero counted only for PEM text. A key file is read
// as text: what precedes its first zero byte, parsed with the terminating zero. Each file of a
// table, whole, cut short and with bytes appended, is imported and parsed by the reference, and the
// two must agree.
#include "MbedTlsOwners.h"
#include "RecordingLogTarget.h"
#include "TestPki.h"
#include "TokenKeyChecks.h"

#include <gtest/gtest.h>

#include <mbedtls/bignum.h>
#include <mbedtls/rsa.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantorel::testing::OpenSslPtr;

struct FileCase {
    std::string name;
    std::string content;
};

struct Tail {
    const char* name;
    std::string bytes;
};

const Tail TAILS[] = {
    {"a zero byte", std::string(1, '\0')},
    {"two zero bytes", std::string(2, '\0')},
    {"a line feed", "\n"},
    {"a letter", "x"},
    {"an empty SEQUENCE", std::string("\x30\x00", 2)},
    {"a PEM header", "-----BEGIN CERTIFICATE-----\n"},
};

// The file whole, cut short at every length, and with each tail appended.
std::vector<FileCase> variantsOf(const std::string& name, const std::string& content)
{
    std::vector<FileCase> cases{{name + " whole", content}};
    for (std::size_t length = 0; length < content.size(); ++length) {
        cases.push_back({name + " cut to " + std::to_string(length) + " bytes", content.substr(0, length)});
    }
    for (const Tail& tail : TAILS) {
        cases.push_back({name + " with " + tail.name, content + tail.bytes});
    }
    return cases;
}

std::string pkcs1Der(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(key, &der);
    const OpenSslPtr<unsigned char> owner(der);
    if (length <= 0) {
        throw std::runtime_error("no PKCS#1 DER");
    }
    return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

std::string pkcs8Der(EVP_PKEY* key)
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (i2d_PKCS8PrivateKey_bio(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw std::runtime_error("no PKCS#8 DER");
    }
    return memoryText(bio.get());
}

std::string errorText(int code)
{
    std::string text;
    errorToStr(code, text);
    return text;
}

class MbedTlsFileReadingTest : public SlotOperationTest {
protected:
    std::string path(const std::string& name) { return token.token().dir() + "/" + name; }

    // The last record of a refused import: mbed TLS's text of the parser's code.
    void expectParserCodeLogged(int code)
    {
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().back(), (RecordingLogTarget::Record{40, errorText(code)}));
    }
};

TEST_F(MbedTlsFileReadingTest, ACertificateFileIsImportedExactlyWhenMbedTlsReadsACertificateFromIt)
{
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    const OpenSslPtr<X509> certificate =
        issueCertificate({commonNameOnly("File"), 7, false}, key.get(), nullptr, key.get());
    std::vector<FileCase> cases = variantsOf("DER", certificateDer(certificate.get()));
    const std::vector<FileCase> pem = variantsOf("PEM", certificatePem(certificate.get()));
    cases.insert(cases.end(), pem.begin(), pem.end());

    // Ids of the imported certificates and the DER that mbed TLS read.
    std::vector<std::pair<Bytes, Bytes>> imported;
    const std::string file = path("certificate");
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        writeTextFile(file, cases[index].content);
        CertificateChain chain;
        const int code = mbedtls_x509_crt_parse_file(chain.get(), file.c_str());
        const bool parsed = code >= 0 && chain.get()->raw.len != 0;

        Bytes id = bytesOf("case " + std::to_string(index));
        const CK_RV result = crypto.rvImportCert(err, slot, "certificate", id.data(), id.size(), file, true);
        if (parsed) {
            ASSERT_EQ(result, static_cast<CK_RV>(CKR_OK)) << err;
            imported.emplace_back(id, Bytes(chain.get()->raw.p, chain.get()->raw.p + chain.get()->raw.len));
        } else {
            EXPECT_EQ(result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
            EXPECT_EQ(err, "Failed to read PEM file.");
            expectParserCodeLogged(code);
        }
    }

    // The whole certificate, also from a file with bytes after it; PEM also cut after its footer.
    EXPECT_GE(imported.size(), 1u + std::size(TAILS));
    const Inspection inspection(*this);
    for (const auto& [id, der] : imported) {
        const std::vector<CK_OBJECT_HANDLE> objects = findById(inspection.session(), CKO_CERTIFICATE, id);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(attributeBytes(inspection.session(), objects[0], CKA_VALUE), der);
    }
}

TEST_F(MbedTlsFileReadingTest, AKeyFileIsImportedExactlyWhenMbedTlsParsesItsText)
{
    const std::string password = "key password";
    const OpenSslPtr<EVP_PKEY> key = makeRsaKey();
    struct KeyFile {
        const char* name;
        std::string content;
        std::string password;
    };
    // DER holds zero bytes early on: read as text, it never parses.
    const KeyFile files[] = {
        {"PKCS#1 DER", pkcs1Der(key.get()), ""},
        {"PKCS#8 DER", pkcs8Der(key.get()), ""},
        {"encrypted PKCS#8 DER", encryptedPkcs8Der(key.get(), password, Pkcs8Encryption::Pbes2), password},
        {"PKCS#1 PEM", traditionalPrivateKeyPem(key.get()), ""},
        {"encrypted PKCS#8 PEM", pkcs8PrivateKeyPem(key.get(), password), password},
    };

    // Ids of the imported keys and the modulus that mbed TLS read.
    std::vector<std::pair<Bytes, Bytes>> imported;
    const std::string file = path("key");
    std::size_t index = 0;
    for (const KeyFile& keyFile : files) {
        for (const FileCase& entry : variantsOf(keyFile.name, keyFile.content)) {
            SCOPED_TRACE(entry.name);
            writeTextFile(file, entry.content);
            const std::string text = entry.content.substr(0, entry.content.find('\0'));
            PkContext parsed;
            const int code = mbedtls_pk_parse_key(
                parsed.get(), reinterpret_cast<const unsigned char*>(text.c_str()), text.size() + 1,
                reinterpret_cast<const unsigned char*>(keyFile.password.data()), keyFile.password.size());

            const std::string id = "case " + std::to_string(index++);
            const CK_RV result =
                crypto.rvImportPrivateKey(err, keyFile.password, token.pin(), slot, "imported", id, file);
            if (code == 0) {
                ASSERT_EQ(result, static_cast<CK_RV>(CKR_OK)) << err;
                const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*parsed.get());
                Bytes modulus(mbedtls_mpi_size(&rsa->N));
                ASSERT_EQ(mbedtls_mpi_write_binary(&rsa->N, modulus.data(), modulus.size()), 0);
                imported.emplace_back(bytesOf(id), modulus);
            } else {
                EXPECT_EQ(result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
                EXPECT_EQ(err, "Failed to read key from file.");
                expectParserCodeLogged(code);
            }
        }
    }

    // The PEM forms whole and with bytes after them; also cut after the footer.
    EXPECT_GE(imported.size(), 2u * (1u + std::size(TAILS)));
    const Inspection inspection(*this);
    for (const auto& [id, modulus] : imported) {
        const std::vector<CK_OBJECT_HANDLE> objects = findById(inspection.session(), CKO_PUBLIC_KEY, id);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(attributeBytes(inspection.session(), objects[0], CKA_MODULUS), modulus);
    }
}

}  // namespace
