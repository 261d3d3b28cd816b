#include "KeyDerivationIterations.h"

#include "MbedTlsOwners.h"

#include <mbedtls/asn1.h>
#include <mbedtls/cipher.h>
#include <mbedtls/md.h>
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

// The work of a key derivation, or UNREADABLE.
constexpr long long UNREADABLE = -1;

// PKCS#12 PBE parameters and PBKDF2 parameters alike are a SEQUENCE that begins with the salt
// (OCTET STRING) and the iteration count (INTEGER); the cursor is left after the count.
bool readIterations(const mbedtls_asn1_buf& parameters, unsigned char*& cursor, int& iterations)
{
    if (parameters.tag != (MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE)) {
        return false;
    }
    cursor = parameters.p;
    const unsigned char* end = parameters.p + parameters.len;
    std::size_t saltLength = 0;
    if (mbedtls_asn1_get_tag(&cursor, end, &saltLength, MBEDTLS_ASN1_OCTET_STRING) != 0) {
        return false;
    }
    cursor += saltLength;
    return mbedtls_asn1_get_int(&cursor, end, &iterations) == 0;
}

// PBKDF2-params: SEQUENCE { salt, iterationCount, keyLength INTEGER OPTIONAL, prf
// AlgorithmIdentifier DEFAULT hmacWithSHA1 }, read as mbed TLS reads it.
bool readPbkdf2Parameters(const mbedtls_asn1_buf& parameters, int& iterations, mbedtls_asn1_buf& prf)
{
    unsigned char* cursor = nullptr;
    if (!readIterations(parameters, cursor, iterations)) {
        return false;
    }
    const unsigned char* end = parameters.p + parameters.len;
    prf = mbedtls_asn1_buf{};
    if (cursor == end) {
        return true;
    }
    // mbed TLS reads the key length, and then takes it from the cipher.
    int keyLength = 0;
    const int keyLengthResult = mbedtls_asn1_get_int(&cursor, end, &keyLength);
    if (keyLengthResult != 0 && keyLengthResult != MBEDTLS_ERR_ASN1_UNEXPECTED_TAG) {
        return false;
    }
    if (cursor == end) {
        return true;
    }
    return mbedtls_asn1_get_alg_null(&cursor, end, &prf) == 0 && cursor == end;
}

long long pbkdf2IterationCost(mbedtls_md_type_t prf)
{
    switch (prf) {
    case MBEDTLS_MD_SHA1:
        return PBKDF2_HMAC_SHA1_COST;
    case MBEDTLS_MD_SHA224:
        return PBKDF2_HMAC_SHA224_COST;
    case MBEDTLS_MD_SHA256:
        return PBKDF2_HMAC_SHA256_COST;
    case MBEDTLS_MD_SHA384:
        return PBKDF2_HMAC_SHA384_COST;
    default:
        // SHA-512, and the dearest for any other function that mbed TLS may run.
        return PBKDF2_HMAC_SHA512_COST;
    }
}

// PBES2-params: SEQUENCE { keyDerivationFunc AlgorithmIdentifier (PBKDF2 and its parameters),
// encryptionScheme AlgorithmIdentifier }. mbed TLS derives as many bytes as the cipher's key
// has, whatever keyLength says, and nothing when it does not know the function or the cipher.
long long pbes2Work(const mbedtls_asn1_buf& parameters)
{
    if (parameters.tag != (MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE)) {
        return UNREADABLE;
    }
    unsigned char* cursor = parameters.p;
    const unsigned char* end = parameters.p + parameters.len;
    mbedtls_asn1_buf kdf{};
    mbedtls_asn1_buf kdfParameters{};
    int iterations = 0;
    mbedtls_asn1_buf prfOid{};
    if (mbedtls_asn1_get_alg(&cursor, end, &kdf, &kdfParameters) != 0 ||
        MBEDTLS_OID_CMP(MBEDTLS_OID_PKCS5_PBKDF2, &kdf) != 0 ||
        !readPbkdf2Parameters(kdfParameters, iterations, prfOid)) {
        return UNREADABLE;
    }
    mbedtls_md_type_t prf = MBEDTLS_MD_SHA1;
    if (prfOid.p != nullptr && mbedtls_oid_get_md_hmac(&prfOid, &prf) != 0) {
        return 0;
    }
    const mbedtls_md_info_t* digest = mbedtls_md_info_from_type(prf);
    if (digest == nullptr) {
        return 0;
    }
    mbedtls_asn1_buf scheme{};
    mbedtls_asn1_buf schemeParameters{};
    if (mbedtls_asn1_get_alg(&cursor, end, &scheme, &schemeParameters) != 0) {
        return UNREADABLE;
    }
    mbedtls_cipher_type_t cipherType = MBEDTLS_CIPHER_NONE;
    if (mbedtls_oid_get_cipher_alg(&scheme, &cipherType) != 0) {
        return 0;
    }
    const mbedtls_cipher_info_t* cipher = mbedtls_cipher_info_from_type(cipherType);
    if (cipher == nullptr) {
        return 0;
    }
    const long long keyBytes = cipher->key_bitlen / 8;
    const long long blockBytes = mbedtls_md_get_size(digest);
    const long long blocks = (keyBytes + blockBytes - 1) / blockBytes;
    return iterations * blocks * pbkdf2IterationCost(prf);
}

// Every PKCS#12 PBE is weighed as the dearest: mbed TLS runs some of them, and derives nothing
// for the others.
long long pkcs12PbeWork(const mbedtls_asn1_buf& parameters)
{
    unsigned char* cursor = nullptr;
    int iterations = 0;
    if (!readIterations(parameters, cursor, iterations)) {
        return UNREADABLE;
    }
    return iterations * PKCS12_PBE_COST;
}

bool isPkcs12Pbe(const mbedtls_asn1_buf& algorithm)
{
    const std::size_t arcLength = MBEDTLS_OID_SIZE(MBEDTLS_OID_PKCS12_PBE);
    return algorithm.len > arcLength && std::memcmp(algorithm.p, MBEDTLS_OID_PKCS12_PBE, arcLength) == 0;
}

int checkWork(long long work)
{
    return work == UNREADABLE || work > MAX_KEY_DERIVATION_WORK ? REFUSED : 0;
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
    if (isPkcs12Pbe(algorithm)) {
        return checkWork(pkcs12PbeWork(parameters));
    }
    if (MBEDTLS_OID_CMP(MBEDTLS_OID_PKCS5_PBES2, &algorithm) == 0) {
        return checkWork(pbes2Work(parameters));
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
