#pragma once

#include <openssl/types.h>

#include <memory>

// Declared in openssl/ec.h and openssl/x509.h; named here so that this header stays light.
using ECDSA_SIG = struct ECDSA_SIG_st;
using X509_EXTENSION = struct X509_extension_st;
using X509_REQ = struct X509_req_st;
struct stack_st_X509_EXTENSION;

namespace vantorel::testing {

// The one deleter of the OpenSSL objects that tests own, an overload per type.
struct OpenSslDeleter {
    void operator()(ASN1_STRING* text) const noexcept;  // ASN1_BIT_STRING and its kin as well
    void operator()(BIO* bio) const noexcept;
    void operator()(BIGNUM* number) const noexcept;
    void operator()(ECDSA_SIG* signature) const noexcept;
    void operator()(EVP_CIPHER_CTX* context) const noexcept;
    void operator()(EVP_KDF* kdf) const noexcept;
    void operator()(EVP_KDF_CTX* context) const noexcept;
    void operator()(EVP_MD_CTX* context) const noexcept;
    void operator()(EVP_PKEY* key) const noexcept;
    void operator()(EVP_PKEY_CTX* context) const noexcept;
    void operator()(OSSL_PARAM* parameters) const noexcept;
    void operator()(OSSL_PARAM_BLD* builder) const noexcept;
    void operator()(X509* certificate) const noexcept;
    void operator()(X509_EXTENSION* extension) const noexcept;
    // STACK_OF(X509_EXTENSION), with the extensions in it.
    void operator()(stack_st_X509_EXTENSION* extensions) const noexcept;
    void operator()(X509_REQ* request) const noexcept;
    void operator()(X509_STORE* store) const noexcept;
    // Buffers that OpenSSL allocated for the caller, such as the output of an i2d_ function.
    void operator()(unsigned char* bytes) const noexcept;
};

template <typename T>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter>;

}  // namespace vantorel::testing
