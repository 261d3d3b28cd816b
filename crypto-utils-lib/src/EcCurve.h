#pragma once

#include <mbedtls/ecp.h>

#include <vector>

// Curve family of EC key generation; with a size in bits it names one curve.
enum EECCurve {
    ECC_SECP_R = 0,      // 192, 224, 256, 384, 521
    ECC_SECP_K = 1,      // 192, 224, 256
    ECC_BRAINPOOL = 2,   // 256, 384, 512
    ECC_CURVE25519 = 3,  // any size
    ECC_CURVE448 = 4,    // any size
};

// CKA_EC_PARAMS content bytes (after tag and length) that stand for the two Montgomery curves,
// which mbed TLS's OID table does not know.
inline constexpr unsigned char CURVE_25519_OID[4] = {0x00, 0x03, 0x65, 0x70};
inline constexpr unsigned char CURVE_448_OID[4] = {0x00, 0x03, 0x65, 0x71};

extern const mbedtls_ecp_curve_info curve25519Info;
extern const mbedtls_ecp_curve_info curve448Info;

// CKA_EC_PARAMS of the curve: 0x06, the OID's length in one byte, the OID (SEC 2, RFC 5639).
// False for a pair the table does not list, and for a curve mbed TLS has no OID for.
bool bEcParamsFor(EECCurve curve, unsigned long bits, std::vector<unsigned char>& ecParams);

// The curve named by a CKA_EC_PARAMS value (tag, one-byte length, OID), or null.
const mbedtls_ecp_curve_info* pcGetECCurveInfoFromAttribute(std::vector<unsigned char>& ecParams);
