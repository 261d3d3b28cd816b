#include "KeyDerivationIterations.h"

#include "MbedTlsOwners.h"

#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>

#include <cstring>

namespace {

constexpr int REFUSED = MBEDTLS_ERR_PK_KEY_INVALID_FORMAT;

// The PEM blocks that mbed TLS's key parser looks for before an encrypted PKCS#8 one: the first
// it finds is the one it parses, and none of them has an iteration count (the DEK-Info of a
// traditional encrypted key derives its key with one hash of the password).
const char* const BLOCKS_WITHOUT_ITERATIONS[][2] = {
    {"-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----"},
    {"-----BEGIN EC PRIVATE KEY-----", "-----END EC PRIVATE KEY-----"},
    {"-----BEGIN PRIVATE KEY-----", "-----END PRIVATE KEY-----"},
};
const char ENCRYPTED_HEADER[] = "-----BEGIN ENCRYPTED PRIVATE KEY-----";
const char ENCRYPTED_FOOTER[] = "-----END ENCRYPTED PRIVATE KEY-----";

// mbed TLS's ASN.1 readers take the input as non-const, but only read it.
unsigned char* readable(const unsigned char* bytes)
{
    return const_cast<unsigned char*>(bytes);
}

// PKCS#12 PBE parameters and PBKDF2 parameters alike are a SEQUENCE that begins with the salt
// (OCTET STRING) and the iteration count (INTEGER).
bool readIterations(const mbedtls_asn1_buf& parameters, int& iterations)
{
    if (parameters.tag != (MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE)) {
        return false;
    }
    unsigned char* cursor = parameters.p;
    const unsigned char* end = parameters.p + parameters.len;
    std::size_t saltLength = 0;
    if (mbedtls_asn1_get_tag(&cursor, end, &saltLength, MBEDTLS_ASN1_OCTET_STRING) != 0) {
        return false;
    }
    cursor += saltLength;
    return mbedtls_asn1_get_int(&cursor, end, &iterations) == 0;
}

// PBES2-params: SEQUENCE { keyDerivationFunc AlgorithmIdentifier (PBKDF2 and its parameters), ... }.
bool readPbes2Iterations(const mbedtls_asn1_buf& parameters, int& iterations)
{
    if (parameters.tag != (MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE)) {
        return false;
    }
    unsigned char* cursor = parameters.p;
    mbedtls_asn1_buf kdf{};
    mbedtls_asn1_buf kdfParameters{};
    return mbedtls_asn1_get_alg(&cursor, parameters.p + parameters.len, &kdf, &kdfParameters) == 0 &&
           MBEDTLS_OID_CMP(MBEDTLS_OID_PKCS5_PBKDF2, &kdf) == 0 && readIterations(kdfParameters, iterations);
}

bool isPkcs12Pbe(const mbedtls_asn1_buf& algorithm)
{
    const std::size_t arcLength = MBEDTLS_OID_SIZE(MBEDTLS_OID_PKCS12_PBE);
    return algorithm.len > arcLength && std::memcmp(algorithm.p, MBEDTLS_OID_PKCS12_PBE, arcLength) == 0;
}

// EncryptedPrivateKeyInfo: SEQUENCE { encryptionAlgorithm AlgorithmIdentifier, encryptedData
// OCTET STRING }, read as mbed TLS reads it before it derives a key. Input that is not one gets
// no key derivation from mbed TLS.
int checkEncryptedKey(const unsigned char* der, std::size_t length)
{
    unsigned char* cursor = readable(der);
    std::size_t infoLength = 0;
    if (mbedtls_asn1_get_tag(&cursor, der + length, &infoLength, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) !=
        0) {
        return 0;
    }
    const unsigned char* infoEnd = cursor + infoLength;
    mbedtls_asn1_buf algorithm{};
    mbedtls_asn1_buf parameters{};
    std::size_t dataLength = 0;
    if (mbedtls_asn1_get_alg(&cursor, infoEnd, &algorithm, &parameters) != 0 ||
        mbedtls_asn1_get_tag(&cursor, infoEnd, &dataLength, MBEDTLS_ASN1_OCTET_STRING) != 0) {
        return 0;
    }
    int iterations = 0;
    if (isPkcs12Pbe(algorithm)) {
        return readIterations(parameters, iterations) && iterations <= MAX_KEY_DERIVATION_ITERATIONS ? 0 : REFUSED;
    }
    if (MBEDTLS_OID_CMP(MBEDTLS_OID_PKCS5_PBES2, &algorithm) == 0) {
        return readPbes2Iterations(parameters, iterations) && iterations <= MAX_KEY_DERIVATION_ITERATIONS ? 0 : REFUSED;
    }
    // An encryption mbed TLS does not know: it derives no key.
    return 0;
}

}  // namespace

int iCheckKeyDerivationIterations(const unsigned char* key, std::size_t length)
{
    if (length == 0) {
        return 0;
    }
    // PEM, in the order mbed TLS's key parser tries it.
    if (key[length - 1] == '\0') {
        std::size_t used = 0;
        for (const auto& block : BLOCKS_WITHOUT_ITERATIONS) {
            PemBlock pem;
            if (mbedtls_pem_read_buffer(pem.get(), block[0], block[1], key, nullptr, 0, &used) !=
                MBEDTLS_ERR_PEM_NO_HEADER_FOOTER_PRESENT) {
                return 0;
            }
        }
        PemBlock encrypted;
        const int readResult =
            mbedtls_pem_read_buffer(encrypted.get(), ENCRYPTED_HEADER, ENCRYPTED_FOOTER, key, nullptr, 0, &used);
        if (readResult == 0) {
            return checkEncryptedKey(encrypted.get()->buf, encrypted.get()->buflen);
        }
        if (readResult != MBEDTLS_ERR_PEM_NO_HEADER_FOOTER_PRESENT) {
            return 0;
        }
    }
    // DER: mbed TLS tries the whole input as an encrypted PKCS#8 key first.
    return checkEncryptedKey(key, length);
}
