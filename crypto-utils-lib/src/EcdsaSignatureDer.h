#pragma once

#include <mbedtls/bignum.h>

#include <cstddef>

// Largest DER ECDSA-Sig-Value of a 521-bit curve: SEQUENCE (3) of two INTEGERs of 66 bytes (2 + 66 each).
constexpr std::size_t MAX_ECDSA_DER_LENGTH = 139;

// Writes SEQUENCE { INTEGER r, INTEGER s } (RFC 3279) to the start of out.
// *outLen is the capacity of out on entry and the DER length on success. Returns 0, or a
// negative mbed TLS code (MBEDTLS_ERR_ASN1_BUF_TOO_SMALL when the encoding does not fit);
// on failure out and *outLen are untouched.
int ecdsa_signature_to_asn1(const mbedtls_mpi* r, const mbedtls_mpi* s, unsigned char* out, std::size_t* outLen);
