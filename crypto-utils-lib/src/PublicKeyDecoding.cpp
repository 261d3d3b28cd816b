/*
 * Turns public key attributes read from the token into mbed TLS key material. iAttribToMPI checks
 * an attribute and reads its bytes as a big-endian number. bLoadRSAPublicKey uses it for the
 * exponent and the modulus of a freshly set-up RSA context. bLoadECPublicKeyDER unwraps the DER
 * OCTET STRING around an EC point and reads that point on a group the caller has already loaded.
 */
#include "PublicKeyDecoding.h"

#include <mbedtls/asn1.h>
#include <mbedtls/rsa.h>

int iAttribToMPI(CK_ATTRIBUTE* attribute, mbedtls_mpi* number)
{
    // CK_UNAVAILABLE_INFORMATION is the length PKCS #11 reports for a value it cannot give. A null
    // value is accepted only with length zero and is passed on to the reader.
    if (attribute == nullptr || number == nullptr || attribute->ulValueLen == CK_UNAVAILABLE_INFORMATION ||
        (attribute->pValue == nullptr && attribute->ulValueLen != 0)) {
        return MBEDTLS_ERR_MPI_BAD_INPUT_DATA;
    }
    return mbedtls_mpi_read_binary(number, static_cast<const unsigned char*>(attribute->pValue), attribute->ulValueLen);
}

bool bLoadRSAPublicKey(mbedtls_pk_context* context, CK_ATTRIBUTE* exponent, CK_ATTRIBUTE* modulus)
{
    if (context == nullptr || mbedtls_pk_setup(context, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) != 0) {
        return false;
    }
    mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*context);
    // Assuming 65537 for an exponent that cannot be read would load a different public key.
    if (iAttribToMPI(exponent, &rsa->E) != 0 || iAttribToMPI(modulus, &rsa->N) != 0) {
        return false;
    }
    // The modulus size in bytes, e.g. 256 for a 2048-bit N.
    rsa->len = mbedtls_mpi_size(&rsa->N);
    return mbedtls_rsa_complete(rsa) == 0;
}

bool bLoadECPublicKeyDER(mbedtls_ecp_keypair* keypair, unsigned char* der, unsigned long derLen)
{
    // MBEDTLS_ECP_DP_NONE means no curve is loaded, so the point would have no group to be read
    // on.
    if (keypair == nullptr || der == nullptr || keypair->grp.id == MBEDTLS_ECP_DP_NONE) {
        return false;
    }
    unsigned char* cursor = der;
    const unsigned char* const end = der + derLen;
    std::size_t pointLength = 0;
    // P-521 and brainpool 512 points need a long-form length; the DER reader takes both forms.
    if (mbedtls_asn1_get_tag(&cursor, end, &pointLength, MBEDTLS_ASN1_OCTET_STRING) != 0 ||
        cursor + pointLength != end) {
        return false;
    }
    return mbedtls_ecp_point_read_binary(&keypair->grp, &keypair->Q, cursor, pointLength) == 0;
}
