#pragma once

#include "OpenSslDeleter.h"

#include <string>
#include <vector>

namespace vantorel::testing {

// A P-256 key made in memory that signs a hash the way the token does, DER-encoded.
class EcSigningKey {
public:
    EcSigningKey();
    ~EcSigningKey();
    EcSigningKey(const EcSigningKey&) = delete;
    EcSigningKey& operator=(const EcSigningKey&) = delete;

    std::string publicKeyPem() const;
    std::vector<unsigned char> publicKeyDer() const;  // SubjectPublicKeyInfo
    std::vector<unsigned char> signDigest(const std::vector<unsigned char>& digest) const;

private:
    OpenSslPtr<EVP_PKEY> m_key;
};

}  // namespace vantorel::testing
