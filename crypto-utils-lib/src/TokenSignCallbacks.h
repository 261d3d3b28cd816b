#pragma once

#include <mbedtls/md.h>

#include <cstddef>

// Sign operations of a token-backed public key context (mbed TLS 2.x key-type signature). They find
// their TokenSignContext by the key context mbed TLS passes and sign on the token; the random
// source is not used. Only mbed TLS's CSR writer calls them, inside CCryptoUtils::iSignCSRHSM.

// PKCS #1 v1.5: the DigestInfo of the hash signed with CKM_RSA_PKCS. 0, -0x4080 for a digest that
// has no short DigestInfo (or missing arguments), -1 when the token fails.
int vokt_rsa_sign_func(void* context, mbedtls_md_type_t digest, const unsigned char* hash, std::size_t hashLength,
                       unsigned char* signature, std::size_t* signatureLength,
                       int (*random)(void*, unsigned char*, std::size_t), void* randomContext);

// CKM_ECDSA over the hash; the token's r || s is returned as DER. 0 or -1.
int vokt_ec_sign_func(void* context, mbedtls_md_type_t digest, const unsigned char* hash, std::size_t hashLength,
                      unsigned char* signature, std::size_t* signatureLength,
                      int (*random)(void*, unsigned char*, std::size_t), void* randomContext);
