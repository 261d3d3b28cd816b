/*
 * Generates one P-256 key per object and hands out its public half as PEM or as DER
 * SubjectPublicKeyInfo. It also signs a given digest with that key. Each method builds its OpenSSL
 * output in its own BIO, buffer or context and throws `std::runtime_error` when any OpenSSL step
 * fails. Copying is disabled, so each key has exactly one owner.
 */
#include "EcSigningKey.h"

#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace vantorel::testing {
// `EVP_EC_gen` returns null on failure. Throwing here means no object ever exists without a key.
EcSigningKey::EcSigningKey() : m_key(EVP_EC_gen("P-256"))
{
    if (!m_key) {
        throw std::runtime_error("EC P-256 key generation failed");
    }
}

EcSigningKey::~EcSigningKey() = default;

std::string EcSigningKey::publicKeyPem() const
{
    const OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), m_key.get()) != 1) {
        throw std::runtime_error("writing the public key failed");
    }
    char* data = nullptr;
    // The memory BIO's data is not NUL-terminated, so exactly `length` bytes are copied before the
    // BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::vector<unsigned char> EcSigningKey::publicKeyDer() const
{
    // With a null output, `i2d_PUBKEY` only reports the size. The second call writes and moves the
    // pointer it is given, so it gets a copy of `der.data()`.
    const int length = i2d_PUBKEY(m_key.get(), nullptr);
    if (length <= 0) {
        throw std::runtime_error("encoding the public key failed");
    }
    std::vector<unsigned char> der(static_cast<size_t>(length));
    unsigned char* out = der.data();
    if (i2d_PUBKEY(m_key.get(), &out) != length) {
        throw std::runtime_error("encoding the public key failed");
    }
    return der;
}

std::vector<unsigned char> EcSigningKey::signDigest(const std::vector<unsigned char>& digest) const
{
    const OpenSslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(m_key.get(), nullptr));
    size_t length = 0;
    if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
        EVP_PKEY_sign(context.get(), nullptr, &length, digest.data(), digest.size()) != 1) {
        throw std::runtime_error("ECDSA signing set-up failed");
    }
    std::vector<unsigned char> signature(length);
    if (EVP_PKEY_sign(context.get(), signature.data(), &length, digest.data(), digest.size()) != 1) {
        throw std::runtime_error("ECDSA signing failed");
    }
    // A DER ECDSA signature can be shorter than the bound reported above, so the vector is cut to
    // the length actually written.
    signature.resize(length);
    return signature;
}

}  // namespace vantorel::testing
