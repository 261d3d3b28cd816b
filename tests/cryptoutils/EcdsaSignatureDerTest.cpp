/*
 * Checks ecdsa_signature_to_asn1, which writes r and s as a DER SEQUENCE of two INTEGERs. The
 * offline tests build r and s from big-endian byte strings through Mpi and encode them through
 * toDer. They compare the result byte for byte or by length, covering sign padding, dropped
 * leading zeros, the largest P-521 value and refusals. The token tests sign on a real token with
 * CKM_ECDSA, which returns raw r followed by s. They split that in half, encode it and let OpenSSL
 * verify the DER against the key's public key.
 */
#include "EcdsaSignatureDer.h"

#include "OpenSslChecks.h"
#include "TokenUnderTest.h"
#include "vokt.h"

#include <gtest/gtest.h>
#include <mbedtls/asn1.h>
#include <mbedtls/ecp.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace {

// An mbedtls_mpi that frees itself.
class Mpi {
public:
    Mpi() { mbedtls_mpi_init(&m_value); }
    explicit Mpi(const std::vector<unsigned char>& bigEndian) : Mpi()
    {
        // A failed read is recorded as a test failure but still leaves an initialised value that
        // the destructor can free.
        EXPECT_EQ(mbedtls_mpi_read_binary(&m_value, bigEndian.data(), bigEndian.size()), 0);
    }
    ~Mpi() { mbedtls_mpi_free(&m_value); }
    // Copying is deleted because two copies would free the same mbedtls_mpi twice.
    Mpi(const Mpi&) = delete;
    Mpi& operator=(const Mpi&) = delete;
    mbedtls_mpi* get() { return &m_value; }

private:
    mbedtls_mpi m_value;
};

std::vector<unsigned char> toDer(const std::vector<unsigned char>& r, const std::vector<unsigned char>& s)
{
    Mpi rValue(r);
    Mpi sValue(s);
    // The 4096-byte capacity is far above any signature. length goes in as the capacity and comes
    // back as the bytes written, so the resize keeps only the encoding.
    std::vector<unsigned char> out(4096, 0xEE);
    std::size_t length = out.size();
    EXPECT_EQ(ecdsa_signature_to_asn1(rValue.get(), sValue.get(), out.data(), &length), 0);
    out.resize(length);
    return out;
}

std::vector<unsigned char> concat(std::vector<unsigned char> first, const std::vector<unsigned char>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<unsigned char> header(std::initializer_list<unsigned char> bytes)
{
    return std::vector<unsigned char>(bytes);
}

TEST(EcdsaSignatureDer, TopBitsClearGiveSeventyBytes)
{
    const std::vector<unsigned char> r(32, 0x11);
    const std::vector<unsigned char> s(32, 0x22);
    // With both top bits clear neither INTEGER needs padding. Two header bytes plus two INTEGERs
    // of 2 + 32 bytes give 70 bytes, and the SEQUENCE length 0x44 is 68.
    const std::vector<unsigned char> expected =
        concat(concat(concat(header({0x30, 0x44, 0x02, 0x20}), r), header({0x02, 0x20})), s);
    EXPECT_EQ(toDer(r, s), expected);
}

TEST(EcdsaSignatureDer, OneTopBitSetGivesSeventyOneBytes)
{
    const std::vector<unsigned char> r(32, 0x91);
    const std::vector<unsigned char> s(32, 0x22);
    const std::vector<unsigned char> expected =
        concat(concat(concat(header({0x30, 0x45, 0x02, 0x21, 0x00}), r), header({0x02, 0x20})), s);
    EXPECT_EQ(toDer(r, s), expected);
}

TEST(EcdsaSignatureDer, BothTopBitsSetGiveSeventyTwoBytes)
{
    const std::vector<unsigned char> r(32, 0x91);
    const std::vector<unsigned char> s(32, 0xA2);
    const std::vector<unsigned char> expected =
        concat(concat(concat(header({0x30, 0x46, 0x02, 0x21, 0x00}), r), header({0x02, 0x21, 0x00})), s);
    EXPECT_EQ(toDer(r, s), expected);
}

TEST(EcdsaSignatureDer, LeadingZeroBytesAreDropped)
{
    std::vector<unsigned char> r(32, 0x33);
    r[0] = 0x00;
    r[1] = 0x00;
    const std::vector<unsigned char> s(32, 0x44);
    const std::vector<unsigned char> der = toDer(r, s);
    // r loses its two zero bytes and keeps 30. That gives 2 + (2 + 30) + (2 + 32) = 68 bytes, a
    // SEQUENCE length of 0x42 = 66 and an r length of 0x1E = 30.
    ASSERT_EQ(der.size(), 68u);
    EXPECT_EQ(der[1], 0x42);
    EXPECT_EQ(der[3], 0x1E);
}

std::vector<unsigned char> p521OrderMinusOne()
{
    mbedtls_ecp_group group;
    mbedtls_ecp_group_init(&group);
    EXPECT_EQ(mbedtls_ecp_group_load(&group, MBEDTLS_ECP_DP_SECP521R1), 0);
    Mpi value;
    EXPECT_EQ(mbedtls_mpi_sub_int(value.get(), &group.N, 1), 0);
    // The P-521 order is 521 bits, so n - 1 fills 66 bytes with a top byte of at most 0x01; its
    // high bit is clear and it needs no padding.
    std::vector<unsigned char> bytes(66);
    EXPECT_EQ(mbedtls_mpi_write_binary(value.get(), bytes.data(), bytes.size()), 0);
    mbedtls_ecp_group_free(&group);
    return bytes;
}

TEST(EcdsaSignatureDer, TheLargestP521SignatureTakes139Bytes)
{
    const std::vector<unsigned char> largest = p521OrderMinusOne();
    const std::vector<unsigned char> der = toDer(largest, largest);
    // Each INTEGER takes 2 + 66 = 68 bytes, 136 together. A length above 127 needs the long form
    // 0x81 0x88, so the total is 3 + 136 = 139.
    ASSERT_EQ(der.size(), MAX_ECDSA_DER_LENGTH);
    EXPECT_EQ(der[0], 0x30);
    EXPECT_EQ(der[1], 0x81);
    EXPECT_EQ(der[2], 0x88);
}

TEST(EcdsaSignatureDer, AnOutputTooSmallIsRefusedAndLeftUntouched)
{
    Mpi r(std::vector<unsigned char>(32, 0x91));
    Mpi s(std::vector<unsigned char>(32, 0xA2));
    std::array<unsigned char, 72> out{};
    out.fill(0xEE);
    // These values need 72 bytes, so a capacity of 71 must fail before anything is written: length
    // stays 71 and the first byte keeps its 0xEE.
    std::size_t length = 71;
    EXPECT_EQ(ecdsa_signature_to_asn1(r.get(), s.get(), out.data(), &length), MBEDTLS_ERR_ASN1_BUF_TOO_SMALL);
    EXPECT_EQ(length, 71u);
    EXPECT_EQ(out[0], 0xEE);

    length = 72;
    EXPECT_EQ(ecdsa_signature_to_asn1(r.get(), s.get(), out.data(), &length), 0);
    EXPECT_EQ(length, 72u);
}

TEST(EcdsaSignatureDer, ValuesBeyondAnyCurveAreRefused)
{
    // 70 bytes of 0xFF are longer than a P-521 value. The call refuses them with the too-small
    // error although the 4096-byte buffer has room, and length is left as passed in.
    Mpi tooLong(std::vector<unsigned char>(70, 0xFF));
    std::array<unsigned char, 4096> out{};
    std::size_t length = out.size();
    EXPECT_EQ(ecdsa_signature_to_asn1(tooLong.get(), tooLong.get(), out.data(), &length),
              MBEDTLS_ERR_ASN1_BUF_TOO_SMALL);
    EXPECT_EQ(length, out.size());
}

TEST(EcdsaSignatureDer, MissingArgumentsAreRefused)
{
    Mpi value(std::vector<unsigned char>(32, 0x11));
    std::array<unsigned char, 80> out{};
    std::size_t length = out.size();
    // Each null argument on its own must give a nonzero result; only that it is nonzero is
    // checked, not which error it is.
    EXPECT_NE(ecdsa_signature_to_asn1(nullptr, value.get(), out.data(), &length), 0);
    EXPECT_NE(ecdsa_signature_to_asn1(value.get(), value.get(), nullptr, &length), 0);
    EXPECT_NE(ecdsa_signature_to_asn1(value.get(), value.get(), out.data(), nullptr), 0);
}

// Raw CKM_ECDSA signature (r || s) of hash with the private key labelled `label`.
std::vector<unsigned char> signOnToken(TokenUnderTest& token, CK_SESSION_HANDLE session, const std::string& label,
                                       const std::vector<unsigned char>& hash)
{
    // Exactly one private key is expected under the label, and keys.at(0) throws rather than read
    // past an empty result.
    const std::vector<CK_OBJECT_HANDLE> keys = token.find(session, CKO_PRIVATE_KEY, label);
    EXPECT_EQ(keys.size(), 1u);
    CK_MECHANISM mechanism{CKM_ECDSA, nullptr, 0};
    EXPECT_EQ(g_ptr->C_SignInit(session, &mechanism, keys.at(0)), CKR_OK);
    std::vector<unsigned char> signature(4096);
    // length carries the buffer capacity in and the signature length out.
    CK_ULONG length = signature.size();
    EXPECT_EQ(g_ptr->C_Sign(session, const_cast<unsigned char*>(hash.data()), hash.size(), signature.data(), &length),
              CKR_OK);
    signature.resize(length);
    return signature;
}

std::vector<unsigned char> derOfRawSignature(const std::vector<unsigned char>& raw)
{
    // CKM_ECDSA returns r and s of equal length back to back, so the midpoint separates them. 64
    // bytes give two halves of 32 for P-256, and 132 give two of 66 for P-521.
    const auto middle = raw.begin() + static_cast<std::ptrdiff_t>(raw.size() / 2);
    return toDer(std::vector<unsigned char>(raw.begin(), middle), std::vector<unsigned char>(middle, raw.end()));
}

TEST(EcdsaSignatureDerOnToken, P256SignaturesOfSeventyToSeventyTwoBytesVerify)
{
    TokenUnderTest token;
    token.token().generateEcKey("vantorel");
    const std::string publicKey = token.token().publicKeyPem("vantorel");
    token.start();
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);

    std::set<std::size_t> lengthsSeen;
    // Each attempt signs a different hash. The loop stops once 70, 71 and 72 have all been seen,
    // or after 300 attempts, in which case the final check fails on the missing length.
    for (int attempt = 0; attempt < 300 && lengthsSeen.size() < 3; ++attempt) {
        const std::vector<unsigned char> hash = sha256("document " + std::to_string(attempt));
        const std::vector<unsigned char> raw = signOnToken(token, session.hSession, "vantorel", hash);
        ASSERT_EQ(raw.size(), 64u);
        const std::vector<unsigned char> der = derOfRawSignature(raw);
        ASSERT_TRUE(verifyEcdsaDer(publicKey, hash, der.data(), der.size())) << "attempt " << attempt;
        // Encodings below 70 bytes come from an r or s with a leading zero byte. They are still
        // verified but kept out of the set, so that the set can be compared with exactly {70, 71,
        // 72}.
        if (der.size() >= 70) {
            lengthsSeen.insert(der.size());
        }
    }
    EXPECT_EQ(lengthsSeen, (std::set<std::size_t>{70, 71, 72}));
}

TEST(EcdsaSignatureDerOnToken, P521SignaturesVerify)
{
    TokenUnderTest token;
    token.token().generateEcKey("big", "secp521r1", "05");
    const std::string publicKey = token.token().publicKeyPem("big");
    token.start();
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);

    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::vector<unsigned char> hash = sha256("p521 " + std::to_string(attempt));
        const std::vector<unsigned char> raw = signOnToken(token, session.hSession, "big", hash);
        ASSERT_EQ(raw.size(), 132u);
        const std::vector<unsigned char> der = derOfRawSignature(raw);
        // P-521 encodings vary in length, but none may exceed the 139-byte maximum.
        EXPECT_LE(der.size(), MAX_ECDSA_DER_LENGTH);
        EXPECT_TRUE(verifyEcdsaDer(publicKey, hash, der.data(), der.size())) << "attempt " << attempt;
    }
}

}  // namespace
