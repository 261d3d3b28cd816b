#pragma once

#include <cstddef>

// The most iterations of a password-based key derivation that a key file may ask for. Tools
// write a few thousand (OpenSSL 2048) up to some hundred thousand; mbed TLS runs whatever count
// the file names, and 0x7FFFFFFF costs it some 25 minutes of CPU.
constexpr int MAX_KEY_DERIVATION_ITERATIONS = 10'000'000;

// Reads, before mbed TLS's private key parser runs, the iteration count that parser would use
// on this input (PEM with its terminating zero counted in length, or DER): that of PBKDF2 in
// PBES2, or of PKCS#12 PBE, in an encrypted PKCS#8 key. 0 when there is none or it is at most
// MAX_KEY_DERIVATION_ITERATIONS; MBEDTLS_ERR_PK_KEY_INVALID_FORMAT when it is larger, or when the
// parameters of such an encryption cannot be read as far as the count.
int iCheckKeyDerivationIterations(const unsigned char* key, std::size_t length);
