/*
 * Carries out the two PIN/UV auth protocols on the authenticator side, choosing by m_number: 1
 * takes the protocol one path and any other number the protocol two path. sharedSecret fixes the
 * key layout that encrypt, decrypt and authenticate rely on: 32 bytes for protocol one, and 64
 * bytes for protocol two, with the HMAC key first and the AES key second.
 */
#include "PinProtocol.h"

namespace vantorel::testing {
namespace {

using crypto::Bytes;

constexpr std::size_t BLOCK = 16;
constexpr std::size_t KEY = 32;
constexpr std::size_t PROTOCOL_ONE_MAC = 16;

// Copies length bytes starting at offset; callers must keep offset + length within bytes, because
// nothing here checks it.
Bytes part(const Bytes& bytes, std::size_t offset, std::size_t length)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

}  // namespace

Bytes PinProtocol::sharedSecret(const Bytes& ecdhX) const
{
    if (m_number == 1) {
        return crypto::sha256(ecdhX);
    }
    const Bytes salt(KEY, 0);
    return crypto::concat(crypto::hkdfSha256(salt, ecdhX, "CTAP2 HMAC key", KEY),
                          crypto::hkdfSha256(salt, ecdhX, "CTAP2 AES key", KEY));
}

Bytes PinProtocol::encrypt(const Bytes& secret, const Bytes& plain) const
{
    if (m_number == 1) {
        return crypto::aes256CbcEncrypt(secret, Bytes(BLOCK, 0), plain);
    }
    const Bytes iv = crypto::randomBytes(BLOCK);
    // The random IV goes in front of the cipher text, so 16 bytes of plain text come out as 32,
    // and decrypt reads the IV back from the same place.
    return crypto::concat(iv, crypto::aes256CbcEncrypt(part(secret, KEY, KEY), iv, plain));
}

std::optional<Bytes> PinProtocol::decrypt(const Bytes& secret, const Bytes& cipher) const
{
    if (m_number == 1) {
        if (cipher.empty() || cipher.size() % BLOCK != 0) {
            return std::nullopt;
        }
        return crypto::aes256CbcDecrypt(secret, Bytes(BLOCK, 0), cipher);
    }
    // Protocol two needs the IV block plus at least one cipher block, so a 16-byte input is
    // refused.
    if (cipher.size() <= BLOCK || cipher.size() % BLOCK != 0) {
        return std::nullopt;
    }
    return crypto::aes256CbcDecrypt(part(secret, KEY, KEY), part(cipher, 0, BLOCK),
                                    part(cipher, BLOCK, cipher.size() - BLOCK));
}

Bytes PinProtocol::authenticate(const Bytes& key, const Bytes& message) const
{
    if (m_number == 1) {
        // Protocol one keeps only the first 16 bytes of the HMAC-SHA-256 tag.
        return part(crypto::hmacSha256(key, message), 0, PROTOCOL_ONE_MAC);
    }
    // Protocol 2 MACs with the HMAC half of a shared secret, or with a whole token.
    const Bytes macKey = key.size() == 2 * KEY ? part(key, 0, KEY) : key;
    return crypto::hmacSha256(macKey, message);
}

}  // namespace vantorel::testing
