/*
 * Encodes an ECDSA signature's r and s as a DER SEQUENCE of two INTEGERs. The encoding is built in
 * a stack buffer sized for the largest curve and copied out only when it fits the caller's buffer.
 */
#include "EcdsaSignatureDer.h"

#include <mbedtls/asn1.h>
#include <mbedtls/asn1write.h>

#include <array>
#include <cstring>

int ecdsa_signature_to_asn1(const mbedtls_mpi* r, const mbedtls_mpi* s, unsigned char* out, std::size_t* outLen)
{
    if (r == nullptr || s == nullptr || out == nullptr || outLen == nullptr) {
        return MBEDTLS_ERR_ASN1_INVALID_DATA;
    }

    // mbed TLS writes ASN.1 backwards, ending at the end of the scratch buffer.
    std::array<unsigned char, MAX_ECDSA_DER_LENGTH> scratch{};
    unsigned char* const start = scratch.data();
    // position starts one past the end and moves toward start as each element is written in front
    // of the previous one.
    unsigned char* position = start + scratch.size();
    std::size_t length = 0;

    // Elements are written in reverse (s, r, length, tag), so the output reads tag, length, r, s.
    int written = mbedtls_asn1_write_mpi(&position, start, s);
    if (written < 0) {
        return written;
    }
    length += static_cast<std::size_t>(written);
    written = mbedtls_asn1_write_mpi(&position, start, r);
    if (written < 0) {
        return written;
    }
    length += static_cast<std::size_t>(written);
    // The length covers only the two INTEGERs, so it can be written only after both are.
    written = mbedtls_asn1_write_len(&position, start, length);
    if (written < 0) {
        return written;
    }
    length += static_cast<std::size_t>(written);
    written = mbedtls_asn1_write_tag(&position, start, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
    if (written < 0) {
        return written;
    }
    length += static_cast<std::size_t>(written);

    // The size is checked only after encoding, so out is untouched on failure. The result begins
    // at position, not at the start of scratch.
    if (length > *outLen) {
        return MBEDTLS_ERR_ASN1_BUF_TOO_SMALL;
    }
    std::memcpy(out, position, length);
    *outLen = length;
    return 0;
}
