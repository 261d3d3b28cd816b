/*
 * Reads a PEM certificate request two ways. The openssl req tool, run on a copy in a temporary
 * directory, judges the self-signature by its printed text. The OpenSSL library supplies the
 * subject line, signature algorithm, first key-usage byte and public key. samePublicKey compares
 * two PEM public keys with EVP_PKEY_eq. The two subject lists are malformed inputs for request
 * tests.
 */
#include "CsrChecks.h"

#include "CommandLineTool.h"
#include "OpenSslDeleter.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

using vantorel::testing::OpenSslPtr;

OpenSslPtr<BIO> memoryBio(const std::string& text)
{
    // A read-only BIO over text's buffer, so text must outlive it, as it does in each caller here.
    return OpenSslPtr<BIO>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

OpenSslPtr<EVP_PKEY> readPublicKey(const std::string& pem)
{
    const auto bio = memoryBio(pem);
    return OpenSslPtr<EVP_PKEY>(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

std::optional<int> keyUsageOf(X509_REQ* request)
{
    // Null when the request carries no extensions.
    const OpenSslPtr<STACK_OF(X509_EXTENSION)> extensions(X509_REQ_get_extensions(request));
    if (!extensions) {
        return std::nullopt;
    }
    const OpenSslPtr<ASN1_BIT_STRING> bits(
        static_cast<ASN1_BIT_STRING*>(X509V3_get_d2i(extensions.get(), NID_key_usage, nullptr, nullptr)));
    if (!bits) {
        return std::nullopt;
    }
    // Only the first byte of the bits, so digitalSignature alone gives 0x80; an empty bit string
    // gives 0.
    return ASN1_STRING_length(bits.get()) > 0 ? ASN1_STRING_get0_data(bits.get())[0] : 0;
}

}  // namespace

const std::vector<std::string> NOT_UTF8_SUBJECTS = {
    "CN=\x80", "CN=M\xC3", "CN=\xC0\xAF", "CN=\xED\xA0\x80", "CN=\xF4\x90\x80\x80", "CN=\xFF",
};

const std::vector<std::string> SUBJECTS_WITH_ZERO_BYTE = {
    std::string("CN=alice\0,O=Mallory Corp", 24),
    std::string("\0CN=x", 5),
};

CsrFacts inspectCsr(const std::string& csrPem)
{
    const auto bio = memoryBio(csrPem);
    const OpenSslPtr<X509_REQ> request(PEM_read_bio_X509_REQ(bio.get(), nullptr, nullptr, nullptr));
    if (!request) {
        throw std::runtime_error("not a PEM certificate request: " + csrPem);
    }

    CsrFacts facts;
    const vantorel::testing::TemporaryDirectory directory("csr-check");
    const std::string csrFile = (directory.path() / "request.pem").string();
    writeTextFile(csrFile, csrPem);
    // The tool exits 0 even when the signature is bad: its text says which.
    facts.verifierOutput = runTool({"openssl", "req", "-in", csrFile, "-verify", "-noout"}).output;
    // Both tests are needed because the exit code says nothing about the signature.
    facts.selfSignatureVerifies = facts.verifierOutput.find("verify OK") != std::string::npos &&
                                  facts.verifierOutput.find("verify failure") == std::string::npos;

    // X509_NAME_oneline cuts longer subjects to fit the 1024 bytes.
    char subject[1024] = {};
    X509_NAME_oneline(X509_REQ_get_subject_name(request.get()), subject, sizeof subject);
    facts.subject = subject;
    facts.signatureNid = X509_REQ_get_signature_nid(request.get());
    facts.keyUsage = keyUsageOf(request.get());
    facts.publicKeyPem = publicKeyPem(X509_REQ_get0_pubkey(request.get()));
    return facts;
}

bool samePublicKey(const std::string& firstPem, const std::string& secondPem)
{
    const auto first = readPublicKey(firstPem);
    const auto second = readPublicKey(secondPem);
    // A text that holds no public key gives null, so the result is false.
    return first && second && EVP_PKEY_eq(first.get(), second.get()) == 1;
}
