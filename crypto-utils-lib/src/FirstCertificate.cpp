#include "FirstCertificate.h"

#include "MbedTlsOwners.h"

#include <mbedtls/pem.h>

#include <cstring>

namespace {

const char PEM_HEADER[] = "-----BEGIN CERTIFICATE-----";
const char PEM_FOOTER[] = "-----END CERTIFICATE-----";

}  // namespace

int iParseFirstCertificate(mbedtls_x509_crt* chain, const unsigned char* bytes, std::size_t length)
{
    const bool pem = length != 0 && bytes[length - 1] == 0 &&
                     std::strstr(reinterpret_cast<const char*>(bytes), PEM_HEADER) != nullptr;
    if (!pem) {
        return mbedtls_x509_crt_parse_der(chain, bytes, length);
    }
    int firstError = 0;
    // The terminating zero is counted in the length.
    while (length > 1) {
        PemBlock block;
        std::size_t used = 0;
        const int readResult = mbedtls_pem_read_buffer(block.get(), PEM_HEADER, PEM_FOOTER, bytes, nullptr, 0, &used);
        if (readResult == MBEDTLS_ERR_PEM_NO_HEADER_FOOTER_PRESENT) {
            break;
        }
        // Any other answer has found a whole block: the next one starts after it.
        bytes += used;
        length -= used;
        const int result =
            readResult != 0 ? readResult : mbedtls_x509_crt_parse_der(chain, block.get()->buf, block.get()->buflen);
        // Out of memory ends the search, as it ends mbed TLS's own.
        if (result == 0 || result == MBEDTLS_ERR_X509_ALLOC_FAILED) {
            return result;
        }
        if (firstError == 0) {
            firstError = result;
        }
    }
    return firstError != 0 ? firstError : MBEDTLS_ERR_X509_CERT_UNKNOWN_FORMAT;
}
