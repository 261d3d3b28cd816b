#pragma once

#include "Crypto.h"

#include <optional>

namespace vantorel::testing {

// The authenticator's side of PIN/UV auth protocol 1 or 2: the shared secret made from an
// ECDH result, encryption of PINs and tokens, and the MAC that proves a token.
class PinProtocol {
public:
    explicit PinProtocol(int number) : m_number(number) {}

    int number() const { return m_number; }
    crypto::Bytes sharedSecret(const crypto::Bytes& ecdhX) const;
    crypto::Bytes encrypt(const crypto::Bytes& secret, const crypto::Bytes& plain) const;
    // Nothing when the cipher text is not whole blocks (after protocol 2's IV).
    std::optional<crypto::Bytes> decrypt(const crypto::Bytes& secret, const crypto::Bytes& cipher) const;
    crypto::Bytes authenticate(const crypto::Bytes& key, const crypto::Bytes& message) const;

private:
    int m_number;
};

}  // namespace vantorel::testing
