#pragma once

#include <mbedtls/pk.h>

// Initialises the context and makes it a new RSA key of `bits` with public exponent `exponent`
// from the shared random generator. On failure the context is left freed (as initialised).
bool bGenerateRSAKeyPairSoft(mbedtls_pk_context* context, unsigned int bits, int exponent);
