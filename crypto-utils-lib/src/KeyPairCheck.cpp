#include "KeyPairCheck.h"

#include "KeyDerivationIterations.h"

int iParseCheckedPrivateKey(mbedtls_pk_context* key, const unsigned char* text, std::size_t length,
                            const std::string& password)
{
    // mbed TLS would run any key derivation the file names before it could fail or succeed.
    const int iterationsResult = iCheckKeyDerivationIterations(text, length);
    if (iterationsResult != 0) {
        return iterationsResult;
    }
    const auto* passwordBytes = password.empty() ? nullptr : reinterpret_cast<const unsigned char*>(password.data());
    const int parseResult = mbedtls_pk_parse_key(key, text, length, passwordBytes, password.size());
    if (parseResult != 0) {
        return parseResult;
    }
    const int checkResult = mbedtls_pk_check_pair(key, key);
    if (checkResult != 0) {
        // Freeing zeroes the numbers; the context is empty again for its owner.
        mbedtls_pk_free(key);
        mbedtls_pk_init(key);
    }
    return checkResult;
}
