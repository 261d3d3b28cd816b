// Public key attributes as a token library reports them. The first byte splits the rest into a
// CKA_EC_PARAMS value and a CKA_EC_POINT value; the same two values are also read as an RSA
// public exponent and modulus. Whatever the bytes: no access outside them, and what loads is
// consistent.
#include "EcCurve.h"
#include "FuzzInput.h"
#include "PublicKeyDecoding.h"

#include <mbedtls/rsa.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using fuzz::check;

void loadEcKey(std::vector<unsigned char>& ecParams, std::vector<unsigned char>& ecPoint)
{
    const mbedtls_ecp_curve_info* curve = pcGetECCurveInfoFromAttribute(ecParams);
    if (curve == nullptr) {
        return;
    }
    mbedtls_ecp_keypair keypair;
    mbedtls_ecp_keypair_init(&keypair);
    if (mbedtls_ecp_group_load(&keypair.grp, curve->grp_id) == 0 &&
        bLoadECPublicKeyDER(&keypair, ecPoint.data(), ecPoint.size())) {
        check(ecPoint.size() >= 2 && ecPoint[0] == 0x04);
    }
    mbedtls_ecp_keypair_free(&keypair);
}

void loadRsaKey(std::vector<unsigned char>& exponent, std::vector<unsigned char>& modulus)
{
    CK_ATTRIBUTE exponentAttribute{CKA_PUBLIC_EXPONENT, exponent.data(), exponent.size()};
    CK_ATTRIBUTE modulusAttribute{CKA_MODULUS, modulus.data(), modulus.size()};
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    if (bLoadRSAPublicKey(&key, &exponentAttribute, &modulusAttribute)) {
        const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(key);
        check(rsa->len == mbedtls_mpi_size(&rsa->N) && mbedtls_mpi_cmp_int(&rsa->E, 0) > 0);
    }
    mbedtls_pk_free(&key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t split = data[0] < size - 1 ? data[0] : size - 1;
    // Separate allocations, so a read past either value shows.
    std::vector<unsigned char> first(data + 1, data + 1 + split);
    std::vector<unsigned char> second(data + 1 + split, data + size);
    loadEcKey(first, second);
    loadRsaKey(first, second);
    return 0;
}
