#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Independent checks of token results with OpenSSL.

std::vector<unsigned char> sha256(const std::string& text);
// The DER DigestInfo of a SHA-256 hash: what a PKCS#1 v1.5 signature covers, as a token signs it.
std::vector<unsigned char> sha256DigestInfo(const std::vector<unsigned char>& hash);

// True when der is exactly one DER ECDSA-Sig-Value (d2i_ECDSA_SIG consumes all of it, and
// re-encodes to the same bytes) and verifies over hash with the PEM public key.
bool verifyEcdsaDer(const std::string& publicKeyPem, const std::vector<unsigned char>& hash, const unsigned char* der,
                    std::size_t derLength);

// True when signature is a PKCS#1 v1.5 RSA signature of the SHA-256 hash.
bool verifyRsaSha256(const std::string& publicKeyPem, const std::vector<unsigned char>& hash,
                     const std::vector<unsigned char>& signature);

// RSA-OAEP with SHA-1, MGF1-SHA1 and an empty label.
std::vector<unsigned char> rsaOaepSha1Encrypt(const std::string& publicKeyPem, const std::vector<unsigned char>& plain);

std::vector<unsigned char> hmacSha1(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data);
