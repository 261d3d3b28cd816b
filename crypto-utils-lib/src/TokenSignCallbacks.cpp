/*
 * Signs for mbed TLS's CSR writer on the token. Each callback looks up the TokenSignContext for
 * the key context it receives and uses its session and key handle. The RSA callback builds the
 * PKCS #1 DigestInfo itself and signs it with C_SignInit and C_Sign, logging token failures
 * through the owner's log target when one exists. The EC callback hands the hash to the owner's
 * rvSignECDSA, which returns a DER signature. Both write into mbed TLS's buffer of
 * SIGNATURE_CAPACITY bytes and set the length.
 */
#include "TokenSignCallbacks.h"

#include "TokenSigningScope.h"
#include "cryptoutils.h"
#include "vokt.h"

#include <mbedtls/asn1.h>
#include <mbedtls/ecp.h>
#include <mbedtls/oid.h>
#include <mbedtls/rsa.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int TOKEN_FAILURE = -1;
// mbed TLS's signature buffer holds this much; it is the capacity the token is offered.
constexpr CK_ULONG SIGNATURE_CAPACITY = 1024;
// A DigestInfo with short-form DER lengths only: its outer length is at most 127.
constexpr std::size_t LONGEST_SHORT_FORM_LENGTH = 127;

// Logs only when the context has an owner and that owner has a log target.
void logSigningFailure(const TokenSignContext& signer, CK_RV rv)
{
    if (signer.owner != nullptr && signer.owner->logTarget != nullptr) {
        signer.owner->logTarget->log(corvalin::LOG_LEVEL_WARNING, "Signing failed: %lx", rv);
    }
}

}  // namespace

int vokt_rsa_sign_func(void* context, mbedtls_md_type_t digest, const unsigned char* hash, std::size_t hashLength,
                       unsigned char* signature, std::size_t* signatureLength,
                       int (* /*random*/)(void*, unsigned char*, std::size_t), void* /*randomContext*/)
{
    const mbedtls_md_info_t* digestInfo = mbedtls_md_info_from_type(digest);
    const char* oid = nullptr;
    std::size_t oidLength = 0;
    // A digest without an OID cannot be placed in a DigestInfo.
    if (digestInfo == nullptr || mbedtls_oid_get_oid_by_md(digest, &oid, &oidLength) != 0) {
        return MBEDTLS_ERR_RSA_BAD_INPUT_DATA;
    }
    const std::size_t digestSize = mbedtls_md_get_size(digestInfo);
    // The DigestInfo body is the OID header (2 bytes), the OID, NULL (2), the inner SEQUENCE
    // header (2) and the OCTET STRING header (2) plus the hash. For SHA-256 that is 9 + 32 + 8 =
    // 49, which encodes to 51 bytes.
    if (oidLength + digestSize + 8 > LONGEST_SHORT_FORM_LENGTH) {
        return MBEDTLS_ERR_RSA_BAD_INPUT_DATA;
    }
    // context is the key context mbed TLS passes in; the lookup maps it to the token session and
    // key.
    const TokenSignContext* signer = findTokenSignContext(context);
    // The DigestInfo takes the digest's own size of hash bytes: a shorter hash is not read past.
    if (signer == nullptr || hash == nullptr || hashLength < digestSize || signature == nullptr ||
        signatureLength == nullptr) {
        return MBEDTLS_ERR_RSA_BAD_INPUT_DATA;
    }

    // DigestInfo ::= SEQUENCE { SEQUENCE { OID, NULL }, OCTET STRING hash }
    std::array<unsigned char, LONGEST_SHORT_FORM_LENGTH + 2> encoded{};
    std::size_t length = 0;
    // Writes one byte and advances length. Every length written is under 128, so a single byte
    // suffices.
    const auto put = [&](std::size_t byte) { encoded[length++] = static_cast<unsigned char>(byte); };
    put(MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
    put(oidLength + digestSize + 8);
    put(MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
    put(oidLength + 4);
    put(MBEDTLS_ASN1_OID);
    put(oidLength);
    std::memcpy(&encoded[length], oid, oidLength);
    length += oidLength;
    put(MBEDTLS_ASN1_NULL);
    put(0x00);
    put(MBEDTLS_ASN1_OCTET_STRING);
    put(digestSize);
    std::memcpy(&encoded[length], hash, digestSize);
    length += digestSize;

    *signatureLength = SIGNATURE_CAPACITY;
    // CKM_RSA_PKCS only pads what it is given, so the DigestInfo must already be encoded here.
    CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
    CK_RV rv = g_ptr->C_SignInit(signer->hSession, &mechanism, signer->hKey);
    if (rv != CKR_OK) {
        *signatureLength = 0;
        logSigningFailure(*signer, rv);
        return TOKEN_FAILURE;
    }
    // The token receives the capacity and writes back the signature's actual length.
    CK_ULONG tokenLength = SIGNATURE_CAPACITY;
    rv = g_ptr->C_Sign(signer->hSession, encoded.data(), length, signature, &tokenLength);
    if (rv != CKR_OK) {
        logSigningFailure(*signer, rv);
        return TOKEN_FAILURE;
    }
    *signatureLength = tokenLength;
    return 0;
}

int vokt_ec_sign_func(void* context, mbedtls_md_type_t /*digest*/, const unsigned char* hash, std::size_t hashLength,
                      unsigned char* signature, std::size_t* signatureLength,
                      int (* /*random*/)(void*, unsigned char*, std::size_t), void* /*randomContext*/)
{
    // Unlike the RSA callback, missing arguments return -1 rather than an mbed TLS code.
    if (context == nullptr || hash == nullptr || signature == nullptr || signatureLength == nullptr) {
        return TOKEN_FAILURE;
    }
    const TokenSignContext* signer = findTokenSignContext(context);
    if (signer == nullptr || signer->owner == nullptr) {
        return TOKEN_FAILURE;
    }

    // The token answers r || s, each as long as the curve's order.
    const auto* keypair = static_cast<const mbedtls_ecp_keypair*>(context);
    // For P-256 the order is 32 bytes, so r || s is 64 bytes.
    const std::size_t rawLength = 2 * mbedtls_mpi_size(&keypair->grp.N);
    ManagedSession session{signer->hSession, false};
    std::vector<unsigned char> der;
    CCryptoUtils::EcdsaFailure failure = CCryptoUtils::EcdsaFailure::None;
    *signatureLength = SIGNATURE_CAPACITY;
    // A rawLength of zero means the group's order is unset, so no signature is requested. A DER
    // signature larger than mbed TLS's buffer is refused.
    if (rawLength == 0 ||
        signer->owner->rvSignECDSA(session, signer->hKey, std::vector<unsigned char>(hash, hash + hashLength),
                                   rawLength, der, failure) != CKR_OK ||
        der.size() > SIGNATURE_CAPACITY) {
        // Only a failure at C_SignInit resets the reported length to zero.
        if (failure == CCryptoUtils::EcdsaFailure::SignInit) {
            *signatureLength = 0;
        }
        return TOKEN_FAILURE;
    }
    std::memcpy(signature, der.data(), der.size());
    *signatureLength = der.size();
    return 0;
}
