#include "KeyExtensions.h"

#include <mbedtls/x509.h>

unsigned char keyUsageOf(TKeyExtensions extensions)
{
    unsigned int usage = 0;
    if ((extensions & KEY_EXT_DIGITAL_SIGNATURE) != 0) {
        usage |= MBEDTLS_X509_KU_DIGITAL_SIGNATURE;
    }
    if ((extensions & KEY_EXT_KEY_CERT_SIGN) != 0) {
        usage |= MBEDTLS_X509_KU_KEY_CERT_SIGN;
    }
    if ((extensions & KEY_EXT_NON_REPUDIATION) != 0) {
        usage |= MBEDTLS_X509_KU_NON_REPUDIATION;
    }
    return static_cast<unsigned char>(usage);
}
