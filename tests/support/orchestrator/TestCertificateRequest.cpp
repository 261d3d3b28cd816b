/*
 * Produces a PEM certificate signing request for a new P-256 key and the given common name. The
 * key and request are built, and the request is signed with its own key using SHA-256. It is then
 * written into a memory BIO and copied out as text; any OpenSSL failure throws with the queued
 * error text.
 */
#include "TestCertificateRequest.h"

#include "OpenSslDeleter.h"

#include <array>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace vantorel::testing {
namespace {

[[noreturn]] void throwOpenSslError(const std::string& what)
{
    std::array<char, 256> text{};
    ERR_error_string_n(ERR_get_error(), text.data(), text.size());
    throw std::runtime_error("test CSR: " + what + ": " + text.data());
}

}  // namespace

std::string makeCertificateRequestPem(const std::string& commonName)
{
    const OpenSslPtr<EVP_PKEY> key(EVP_EC_gen("P-256"));
    const OpenSslPtr<X509_REQ> request(X509_REQ_new());
    if (!key || !request) {
        throwOpenSslError("allocation");
    }
    const auto* name = reinterpret_cast<const unsigned char*>(commonName.c_str());
    // Version value 0 stands for a version 1 request.
    if (X509_REQ_set_version(request.get(), 0) != 1 ||
        X509_NAME_add_entry_by_txt(X509_REQ_get_subject_name(request.get()), "CN", MBSTRING_UTF8, name, -1, -1, 0) !=
            1 ||
        X509_REQ_set_pubkey(request.get(), key.get()) != 1 ||
        X509_REQ_sign(request.get(), key.get(), EVP_sha256()) <= 0) {
        throwOpenSslError("request for " + commonName);
    }
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509_REQ(bio.get(), request.get()) != 1) {
        throwOpenSslError("PEM");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The data pointer refers into the BIO's own memory, so the string copies it before the BIO is
    // freed on return.
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace vantorel::testing
