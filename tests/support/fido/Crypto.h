#pragma once

#include "OpenSslDeleter.h"

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

// The OpenSSL pieces the software authenticator needs: P-256 keys, ECDSA, ECDH, SHA-256,
// HMAC, HKDF and AES-256-CBC without padding.
namespace vantorel::testing::crypto {

using Bytes = std::vector<std::uint8_t>;

// A P-256 key: a key pair made here, or a public key from its coordinates.
class EcKey {
public:
    static EcKey generate();
    // Throws when the point is not on the curve.
    static EcKey fromCoordinates(const Bytes& x, const Bytes& y);

    Bytes x() const;
    Bytes y() const;
    // 0x04 || x || y
    Bytes uncompressedPoint() const;
    std::string publicKeyPem() const;
    // ECDSA with SHA-256 over the message, DER-encoded.
    Bytes sign(const Bytes& message) const;
    // The x coordinate of the ECDH shared point.
    Bytes agree(const EcKey& peer) const;
    EVP_PKEY* get() const { return m_key.get(); }

private:
    explicit EcKey(EVP_PKEY* key) : m_key(key) {}
    OpenSslPtr<EVP_PKEY> m_key;
};

Bytes randomBytes(std::size_t count);
Bytes sha256(const Bytes& data);
Bytes hmacSha256(const Bytes& key, const Bytes& message);
Bytes hkdfSha256(const Bytes& salt, const Bytes& secret, const std::string& info, std::size_t length);
// AES-256-CBC without padding; the data is a whole number of blocks.
Bytes aes256CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain);
Bytes aes256CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);
// A self-signed certificate for the key, DER-encoded.
Bytes selfSignedCertificate(const EcKey& key, const std::string& commonName);

Bytes concat(const Bytes& first, const Bytes& second);

}  // namespace vantorel::testing::crypto
