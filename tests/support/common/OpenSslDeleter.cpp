/*
 * Frees each kind of OpenSSL object that tests hold in an OpenSslPtr by calling the library's own
 * free function for that type, so a unique_ptr picks the right release by overload on its pointer
 * type. std::unique_ptr never passes a null pointer to its deleter, so each overload only sees
 * objects that were actually allocated.
 */
#include "OpenSslDeleter.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/x509.h>

namespace vantorel::testing {

void OpenSslDeleter::operator()(ASN1_STRING* text) const noexcept
{
    ASN1_STRING_free(text);
}

void OpenSslDeleter::operator()(BIO* bio) const noexcept
{
    // BIO_free_all releases the whole chain this BIO heads, not only this one BIO.
    BIO_free_all(bio);
}

void OpenSslDeleter::operator()(BIGNUM* number) const noexcept
{
    BN_free(number);
}

void OpenSslDeleter::operator()(ECDSA_SIG* signature) const noexcept
{
    ECDSA_SIG_free(signature);
}

void OpenSslDeleter::operator()(EVP_CIPHER_CTX* context) const noexcept
{
    EVP_CIPHER_CTX_free(context);
}

void OpenSslDeleter::operator()(EVP_KDF* kdf) const noexcept
{
    EVP_KDF_free(kdf);
}

void OpenSslDeleter::operator()(EVP_KDF_CTX* context) const noexcept
{
    EVP_KDF_CTX_free(context);
}

void OpenSslDeleter::operator()(EVP_MD_CTX* context) const noexcept
{
    EVP_MD_CTX_free(context);
}

void OpenSslDeleter::operator()(EVP_PKEY* key) const noexcept
{
    EVP_PKEY_free(key);
}

void OpenSslDeleter::operator()(EVP_PKEY_CTX* context) const noexcept
{
    EVP_PKEY_CTX_free(context);
}

void OpenSslDeleter::operator()(OSSL_PARAM* parameters) const noexcept
{
    OSSL_PARAM_free(parameters);
}

void OpenSslDeleter::operator()(OSSL_PARAM_BLD* builder) const noexcept
{
    OSSL_PARAM_BLD_free(builder);
}

void OpenSslDeleter::operator()(X509* certificate) const noexcept
{
    X509_free(certificate);
}

void OpenSslDeleter::operator()(X509_EXTENSION* extension) const noexcept
{
    X509_EXTENSION_free(extension);
}

void OpenSslDeleter::operator()(stack_st_X509_EXTENSION* extensions) const noexcept
{
    // pop_free frees every extension in the stack with X509_EXTENSION_free and then the stack
    // itself.
    sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
}

void OpenSslDeleter::operator()(X509_REQ* request) const noexcept
{
    X509_REQ_free(request);
}

void OpenSslDeleter::operator()(X509_STORE* store) const noexcept
{
    X509_STORE_free(store);
}

void OpenSslDeleter::operator()(unsigned char* bytes) const noexcept
{
    // OPENSSL_free rather than free, because OpenSSL may route these buffers through its own
    // allocator.
    OPENSSL_free(bytes);
}

}  // namespace vantorel::testing
