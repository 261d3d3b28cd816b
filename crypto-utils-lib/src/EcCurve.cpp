/*
 * Converts between a curve family with a bit size and the EC parameters bytes of a token (tag, one
 * length byte, OID), in both directions. bEcParamsFor looks up the mbed TLS group in a fixed
 * table, except for the two Montgomery curves, which ignore the size, and writes the bytes.
 * pcGetECCurveInfoFromAttribute reads that layout back: it asks mbed TLS's OID table first and
 * falls back to fixed content bytes for Curve25519 and Curve448. For those two it returns the
 * records defined here.
 */
#include "EcCurve.h"

#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>

#include <algorithm>
#include <iterator>

// These are the records returned when the Montgomery content bytes match.
const mbedtls_ecp_curve_info curve25519Info = {MBEDTLS_ECP_DP_CURVE25519, 29, 256, "Curve25519"};
const mbedtls_ecp_curve_info curve448Info = {MBEDTLS_ECP_DP_CURVE448, 30, 448, "Curve448"};

namespace {

struct CurveSize {
    EECCurve curve;
    unsigned long bits;
    mbedtls_ecp_group_id group;
};

// A family and size pair that is not listed, such as ECC_SECP_K with 384, yields
// MBEDTLS_ECP_DP_NONE, and bEcParamsFor then returns false.
constexpr CurveSize CURVE_SIZES[] = {
    {ECC_SECP_R, 192, MBEDTLS_ECP_DP_SECP192R1},  {ECC_SECP_R, 224, MBEDTLS_ECP_DP_SECP224R1},
    {ECC_SECP_R, 256, MBEDTLS_ECP_DP_SECP256R1},  {ECC_SECP_R, 384, MBEDTLS_ECP_DP_SECP384R1},
    {ECC_SECP_R, 521, MBEDTLS_ECP_DP_SECP521R1},  {ECC_SECP_K, 192, MBEDTLS_ECP_DP_SECP192K1},
    {ECC_SECP_K, 224, MBEDTLS_ECP_DP_SECP224K1},  {ECC_SECP_K, 256, MBEDTLS_ECP_DP_SECP256K1},
    {ECC_BRAINPOOL, 256, MBEDTLS_ECP_DP_BP256R1}, {ECC_BRAINPOOL, 384, MBEDTLS_ECP_DP_BP384R1},
    {ECC_BRAINPOOL, 512, MBEDTLS_ECP_DP_BP512R1},
};

constexpr unsigned char OID_TAG = 0x06;
// Longer OIDs would need a long-form DER length, which the one length byte cannot hold.
constexpr std::size_t LONGEST_SHORT_FORM_LENGTH = 0x7F;

mbedtls_ecp_group_id groupOf(EECCurve curve, unsigned long bits)
{
    if (curve == ECC_CURVE25519) {
        return MBEDTLS_ECP_DP_CURVE25519;
    }
    if (curve == ECC_CURVE448) {
        return MBEDTLS_ECP_DP_CURVE448;
    }
    const auto found = std::find_if(std::begin(CURVE_SIZES), std::end(CURVE_SIZES),
                                    [&](const CurveSize& entry) { return entry.curve == curve && entry.bits == bits; });
    return found == std::end(CURVE_SIZES) ? MBEDTLS_ECP_DP_NONE : found->group;
}

// The size check runs first, so std::equal never reads past the end of the vector.
bool startsWith(const std::vector<unsigned char>& value, std::size_t offset, const unsigned char (&prefix)[4])
{
    return value.size() >= offset + sizeof prefix && std::equal(std::begin(prefix), std::end(prefix), &value[offset]);
}

}  // namespace

bool bEcParamsFor(EECCurve curve, unsigned long bits, std::vector<unsigned char>& ecParams)
{
    const mbedtls_ecp_group_id group = groupOf(curve, bits);
    const char* oid = nullptr;
    std::size_t oidLength = 0;
    if (group == MBEDTLS_ECP_DP_NONE || mbedtls_oid_get_oid_by_ec_grp(group, &oid, &oidLength) != 0 ||
        oidLength > LONGEST_SHORT_FORM_LENGTH) {
        return false;
    }
    // For example, a 5-byte OID gives 7 bytes: 0x06, 0x05, then the five OID bytes.
    ecParams.assign({OID_TAG, static_cast<unsigned char>(oidLength)});
    ecParams.insert(ecParams.end(), oid, oid + oidLength);
    return true;
}

const mbedtls_ecp_curve_info* pcGetECCurveInfoFromAttribute(std::vector<unsigned char>& ecParams)
{
    // Fewer than 3 bytes cannot hold a tag, a length and one OID byte.
    if (ecParams.size() < 3) {
        return nullptr;
    }
    const std::size_t oidLength = ecParams[1];
    // The length byte must fit within the bytes after the header. Any extra bytes beyond the OID
    // are ignored.
    if (oidLength <= ecParams.size() - 2) {
        const mbedtls_asn1_buf oid{ecParams[0], oidLength, ecParams.data() + 2};
        mbedtls_ecp_group_id group = MBEDTLS_ECP_DP_NONE;
        if (mbedtls_oid_get_ec_grp(&oid, &group) == 0) {
            return mbedtls_ecp_curve_info_from_grp_id(group);
        }
    }
    // This is also reached when mbed TLS does not know the OID or the length byte overstates it.
    // The prefix is compared right after the tag and length.
    if (startsWith(ecParams, 2, CURVE_25519_OID)) {
        return &curve25519Info;
    }
    if (startsWith(ecParams, 2, CURVE_448_OID)) {
        return &curve448Info;
    }
    return nullptr;
}
