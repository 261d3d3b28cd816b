#pragma once

#include <mbedtls/bignum.h>
#include <mbedtls/ecp.h>
#include <mbedtls/pk.h>
#include <p11-kit/pkcs11.h>

// Public key attributes of the token turned into mbed TLS keys.

// The attribute's bytes as a big-endian unsigned number: 0 or mbed TLS's negative code.
int iAttribToMPI(CK_ATTRIBUTE* attribute, mbedtls_mpi* number);

// Sets an initialised, not yet set-up context up as the RSA public key (modulus, exponent).
// An exponent that cannot be read fails: it is never replaced by a default.
bool bLoadRSAPublicKey(mbedtls_pk_context* context, CK_ATTRIBUTE* exponent, CK_ATTRIBUTE* modulus);

// Reads the point in a DER OCTET STRING (short or long-form length, nothing after it) as the key
// pair's public point on its group, which must be loaded.
bool bLoadECPublicKeyDER(mbedtls_ecp_keypair* keypair, unsigned char* der, unsigned long derLen);
