// The token's raw signature halves r and s, of any length, into the DER form that is uploaded.
// The first byte is the output capacity, the second the length of r; s is the rest. Whatever
// the halves: nothing is written outside the output, a failure leaves output and length alone,
// and a success is the minimal DER SEQUENCE of the two INTEGERs, which reads back as r and s.
#include "EcdsaSignatureDer.h"
#include "FuzzInput.h"

#include <mbedtls/asn1.h>
#include <mbedtls/bignum.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr unsigned char GUARD = 0xA5;

// An mbed TLS number that frees itself.
class Number {
public:
    Number() { mbedtls_mpi_init(&m_value); }
    explicit Number(const std::string& bytes) : Number()
    {
        fuzz::check(
            mbedtls_mpi_read_binary(&m_value, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 0);
    }
    ~Number() { mbedtls_mpi_free(&m_value); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;

    mbedtls_mpi* get() { return &m_value; }

private:
    mbedtls_mpi m_value;
};

// One INTEGER at position, equal to expected and minimal as DER wants it.
void checkInteger(unsigned char** position, const unsigned char* end, Number& expected)
{
    unsigned char* content = *position;
    std::size_t contentLength = 0;
    fuzz::check(mbedtls_asn1_get_tag(&content, end, &contentLength, MBEDTLS_ASN1_INTEGER) == 0);
    // A non-negative number in two's complement: no sign bit, no needless leading zero byte.
    fuzz::check(contentLength >= 1 && content[0] < 0x80);
    fuzz::check(contentLength == 1 || content[0] != 0 || content[1] >= 0x80);
    Number read;
    fuzz::check(mbedtls_asn1_get_mpi(position, end, read.get()) == 0);
    fuzz::check(*position == content + contentLength);
    fuzz::check(mbedtls_mpi_cmp_mpi(read.get(), expected.get()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::size_t capacity = input.byte();
    Number r(input.bytes(input.byte()));
    Number s(input.rest());

    std::vector<unsigned char> out(capacity + 1, GUARD);
    std::size_t length = capacity;
    const int result = ecdsa_signature_to_asn1(r.get(), s.get(), out.data(), &length);
    fuzz::check(out[capacity] == GUARD);
    if (result != 0) {
        fuzz::check(result < 0 && length == capacity);
        fuzz::check(out == std::vector<unsigned char>(capacity + 1, GUARD));
        return 0;
    }
    fuzz::check(length <= capacity && length <= MAX_ECDSA_DER_LENGTH);
    unsigned char* position = out.data();
    const unsigned char* const end = out.data() + length;
    std::size_t sequenceLength = 0;
    fuzz::check(
        mbedtls_asn1_get_tag(&position, end, &sequenceLength, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) == 0);
    fuzz::check(position + sequenceLength == end);
    checkInteger(&position, end, r);
    checkInteger(&position, end, s);
    fuzz::check(position == end);
    return 0;
}
