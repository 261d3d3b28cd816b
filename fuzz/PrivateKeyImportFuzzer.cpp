// A private key file or text that a user imports to the token, with a password. Whatever the
// bytes: a key that reaches the token is a whole RSA key, its numbers belonging together
// (n = p * q, e * d = 1 modulo p - 1 and q - 1, and the CRT numbers derived from them), sent as
// a private key object of the template's 16 attributes and then its public half with the same
// n and e; a refused key reaches no token at all.
//
// Input: the password line, a byte that says file (odd) or text (even), then the key.
#include "FuzzInput.h"
#include "MbedtlsMpi.h"
#include "MemoryFile.h"
#include "RecordingTokenList.h"
#include "SilentLogTarget.h"
#include "cryptoutils.h"

#include <mbedtls/bignum.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using fuzz::check;
using fuzz::RecordedObject;

const std::string LABEL = "imported";
const std::string ID = "key-1";

template <typename Value>
std::string bytesOf(const Value& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The number of an attribute, which must be written in minimal big-endian bytes.
void readNumber(const fuzz::RecordedAttribute& attribute, CK_ATTRIBUTE_TYPE type, MbedtlsMpi& number)
{
    check(attribute.type == type);
    check(attribute.value.empty() || attribute.value[0] != 0);
    check(mbedtls_mpi_read_binary(number.get(), reinterpret_cast<const unsigned char*>(attribute.value.data()),
                                  attribute.value.size()) == 0);
}

void checkAttributes(const RecordedObject& object, std::size_t first, const RecordedObject& expected)
{
    check(object.size() == first + expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        check(object[first + index].type == expected[index].type &&
              object[first + index].value == expected[index].value);
    }
}

// remainder = (a * b) mod m, or a mod m without b.
void checkModulo(const mbedtls_mpi* a, const mbedtls_mpi* b, const mbedtls_mpi* m, const mbedtls_mpi* remainder)
{
    MbedtlsMpi product;
    MbedtlsMpi result;
    check(b == nullptr ? mbedtls_mpi_copy(product.get(), a) == 0 : mbedtls_mpi_mul_mpi(product.get(), a, b) == 0);
    check(mbedtls_mpi_mod_mpi(result.get(), product.get(), m) == 0);
    check(mbedtls_mpi_cmp_mpi(result.get(), remainder) == 0);
}

void checkKeyPair(const RecordedObject& privateKey, const RecordedObject& publicKey)
{
    check(privateKey.size() == 16 && publicKey.size() == 8);
    MbedtlsMpi n, d, p, q, dp, dq, qp, e;
    readNumber(privateKey[0], CKA_MODULUS, n);
    readNumber(privateKey[1], CKA_PRIVATE_EXPONENT, d);
    readNumber(privateKey[2], CKA_PRIME_1, p);
    readNumber(privateKey[3], CKA_PRIME_2, q);
    readNumber(privateKey[4], CKA_EXPONENT_1, dp);
    readNumber(privateKey[5], CKA_EXPONENT_2, dq);
    readNumber(privateKey[6], CKA_COEFFICIENT, qp);
    readNumber(privateKey[7], CKA_PUBLIC_EXPONENT, e);
    const CK_BBOOL yes = CK_TRUE;
    const CK_BBOOL no = CK_FALSE;
    checkAttributes(privateKey, 8,
                    {{CKA_ID, ID},
                     {CKA_LABEL, LABEL},
                     {CKA_CLASS, bytesOf(CK_OBJECT_CLASS{CKO_PRIVATE_KEY})},
                     {CKA_KEY_TYPE, bytesOf(CK_KEY_TYPE{CKK_RSA})},
                     {CKA_PRIVATE, bytesOf(yes)},
                     {CKA_TOKEN, bytesOf(yes)},
                     {CKA_SENSITIVE, bytesOf(yes)},
                     {CKA_EXTRACTABLE, bytesOf(no)}});
    checkAttributes(publicKey, 0,
                    {{CKA_MODULUS, privateKey[0].value},
                     {CKA_PUBLIC_EXPONENT, privateKey[7].value},
                     {CKA_ID, ID},
                     {CKA_LABEL, LABEL},
                     {CKA_CLASS, bytesOf(CK_OBJECT_CLASS{CKO_PUBLIC_KEY})},
                     {CKA_KEY_TYPE, bytesOf(CK_KEY_TYPE{CKK_RSA})},
                     {CKA_PRIVATE, bytesOf(no)},
                     {CKA_TOKEN, bytesOf(yes)}});

    MbedtlsMpi one, pMinusOne, qMinusOne;
    check(mbedtls_mpi_lset(one.get(), 1) == 0);
    check(mbedtls_mpi_cmp_int(p.get(), 1) > 0 && mbedtls_mpi_cmp_int(q.get(), 1) > 0);
    check(mbedtls_mpi_sub_int(pMinusOne.get(), p.get(), 1) == 0 &&
          mbedtls_mpi_sub_int(qMinusOne.get(), q.get(), 1) == 0);
    MbedtlsMpi pq;
    check(mbedtls_mpi_mul_mpi(pq.get(), p.get(), q.get()) == 0 && mbedtls_mpi_cmp_mpi(pq.get(), n.get()) == 0);
    checkModulo(d.get(), e.get(), pMinusOne.get(), one.get());
    checkModulo(d.get(), e.get(), qMinusOne.get(), one.get());
    checkModulo(d.get(), nullptr, pMinusOne.get(), dp.get());
    checkModulo(d.get(), nullptr, qMinusOne.get(), dq.get());
    checkModulo(q.get(), qp.get(), p.get(), one.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string password = input.line();
    const bool fromFile = (input.byte() & 1) != 0;
    const std::string keyText = input.rest();

    fuzz::SilentLogTarget log;
    CCryptoUtils crypto(&log);
    std::string err;
    fuzz::RecordingTokenList token;
    CK_RV result = CKR_GENERAL_ERROR;
    if (fromFile) {
        const fuzz::MemoryFile file(keyText);
        result = crypto.rvImportPrivateKey(err, password, "1234", 0, LABEL, ID, file.path());
    } else {
        result = crypto.rvImportPrivateKeyPEM(err, password, "1234", 0, LABEL, ID, keyText.c_str());
    }
    check(token.closedAgain());

    if (result == CKR_OK) {
        check(err.empty() && token.createdObjects().size() == 2);
        checkKeyPair(token.createdObjects()[0], token.createdObjects()[1]);
    } else {
        check(result == CKR_FUNCTION_FAILED && token.createdObjects().empty());
        check(err == "Failed to read key from file." || err == "Only RSA private keys can be imported.");
    }
    return 0;
}
