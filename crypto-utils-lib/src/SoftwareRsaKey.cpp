/*
 * Makes an RSA key in software. On success the caller owns the context and must free it.
 */
#include "SoftwareRsaKey.h"

#include "SharedRandom.h"

#include <mbedtls/rsa.h>

bool bGenerateRSAKeyPairSoft(mbedtls_pk_context* context, unsigned int bits, int exponent)
{
    if (context == nullptr) {
        return false;
    }
    mbedtls_pk_init(context);
    // The && skips key generation when setup fails; both failures end in the free below.
    if (mbedtls_pk_setup(context, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) == 0 &&
        mbedtls_rsa_gen_key(mbedtls_pk_rsa(*context), iSharedRandomBytes, nullptr, bits, exponent) == 0) {
        return true;
    }
    // Zeroes whatever part of the key was made.
    mbedtls_pk_free(context);
    return false;
}
