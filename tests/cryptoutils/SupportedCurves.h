#pragma once

#include "EcCurve.h"

#include <mbedtls/ecp.h>

// The curves the token layer supports, by family and size, with the mbed TLS group each must
// come out as: written out here, apart from the code's own table.
struct SupportedCurve {
    EECCurve curve;
    unsigned long bits;
    mbedtls_ecp_group_id group;
};

inline constexpr SupportedCurve SUPPORTED_CURVES[] = {
    {ECC_SECP_R, 192, MBEDTLS_ECP_DP_SECP192R1},  {ECC_SECP_R, 224, MBEDTLS_ECP_DP_SECP224R1},
    {ECC_SECP_R, 256, MBEDTLS_ECP_DP_SECP256R1},  {ECC_SECP_R, 384, MBEDTLS_ECP_DP_SECP384R1},
    {ECC_SECP_R, 521, MBEDTLS_ECP_DP_SECP521R1},  {ECC_SECP_K, 192, MBEDTLS_ECP_DP_SECP192K1},
    {ECC_SECP_K, 224, MBEDTLS_ECP_DP_SECP224K1},  {ECC_SECP_K, 256, MBEDTLS_ECP_DP_SECP256K1},
    {ECC_BRAINPOOL, 256, MBEDTLS_ECP_DP_BP256R1}, {ECC_BRAINPOOL, 384, MBEDTLS_ECP_DP_BP384R1},
    {ECC_BRAINPOOL, 512, MBEDTLS_ECP_DP_BP512R1},
};
