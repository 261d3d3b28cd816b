/*
 * Tests the helpers that turn PKCS#11 attributes into mbed TLS numbers and RSA keys, and a
 * DER-wrapped EC point into a keypair's public point. attributeOf builds attributes over vectors
 * the test owns, so each vector must outlive the attribute that points into it. The EC fixture
 * builds its input from a group's generator. On a successful decode it checks that the decoded
 * point equals that generator, so a load that returns true but stores another point still fails.
 */
#include "MbedTlsOwners.h"
#include "MbedtlsMpi.h"
#include "PublicKeyDecoding.h"

#include <mbedtls/rsa.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A 2048-bit modulus (top and bottom bits set, so it is odd and of full length).
Bytes modulus2048()
{
    Bytes modulus(256, 0x5A);
    modulus.front() = 0xC3;
    modulus.back() = 0x61;
    return modulus;
}

CK_ATTRIBUTE attributeOf(CK_ATTRIBUTE_TYPE type, Bytes& value)
{
    // An empty vector yields a null value pointer with length 0, which the empty case below relies
    // on. Otherwise the attribute borrows the vector's storage.
    return CK_ATTRIBUTE{type, value.empty() ? nullptr : value.data(), value.size()};
}

TEST(RsaPublicKeyFromAttributes, LoadsModulusAndExponent)
{
    Bytes modulus = modulus2048();
    // Read big-endian, 01 00 01 is 65537, the value checked below.
    Bytes exponent = {0x01, 0x00, 0x01};
    CK_ATTRIBUTE modulusAttribute = attributeOf(CKA_MODULUS, modulus);
    CK_ATTRIBUTE exponentAttribute = attributeOf(CKA_PUBLIC_EXPONENT, exponent);
    PkContext key;

    ASSERT_TRUE(bLoadRSAPublicKey(key.get(), &exponentAttribute, &modulusAttribute));
    const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*key.get());
    // len counts modulus bytes, so 2048 bits give 256.
    EXPECT_EQ(rsa->len, 256u);
    EXPECT_EQ(mbedtls_mpi_cmp_int(&rsa->E, 65537), 0);
}

TEST(RsaPublicKeyFromAttributes, AnExponentThatCannotBeReadFailsInsteadOfBecoming65537)
{
    Bytes modulus = modulus2048();
    // More bytes than mbed TLS reads into one number, the last ones spelling 3.
    Bytes oversized(80001, 0x00);
    oversized.back() = 0x03;
    Bytes empty;

    struct Case {
        const char* name;
        CK_ATTRIBUTE exponent;
    };
    // Every case must make the load return false. A default exponent may not stand in for one that
    // is too long, empty or marked unavailable.
    const Case cases[] = {
        {"too long to read", attributeOf(CKA_PUBLIC_EXPONENT, oversized)},
        {"empty", attributeOf(CKA_PUBLIC_EXPONENT, empty)},
        {"unavailable", CK_ATTRIBUTE{CKA_PUBLIC_EXPONENT, nullptr, CK_UNAVAILABLE_INFORMATION}},
    };
    for (Case entry : cases) {
        CK_ATTRIBUTE modulusAttribute = attributeOf(CKA_MODULUS, modulus);
        // A fresh context per case keeps a half-loaded key from one case out of the next.
        PkContext key;
        EXPECT_FALSE(bLoadRSAPublicKey(key.get(), &entry.exponent, &modulusAttribute)) << entry.name;
    }
    PkContext key;
    CK_ATTRIBUTE modulusAttribute = attributeOf(CKA_MODULUS, modulus);
    // A null exponent attribute pointer is refused as well.
    EXPECT_FALSE(bLoadRSAPublicKey(key.get(), nullptr, &modulusAttribute));
}

TEST(AttributeToNumber, ReadsBigEndianAndRefusesWhatIsNotThere)
{
    Bytes value = {0x01, 0x02};
    CK_ATTRIBUTE attribute = attributeOf(CKA_VALUE, value);
    MbedtlsMpi number;
    // Zero means success. Read big-endian, 01 02 is 0x0102 = 258.
    ASSERT_EQ(iAttribToMPI(&attribute, number.get()), 0);
    EXPECT_EQ(mbedtls_mpi_cmp_int(number.get(), 0x0102), 0);

    CK_ATTRIBUTE unavailable{CKA_VALUE, nullptr, CK_UNAVAILABLE_INFORMATION};
    // Each of these gives a nonzero result: a length of CK_UNAVAILABLE_INFORMATION, a length with
    // no bytes behind it, and a null attribute.
    EXPECT_NE(iAttribToMPI(&unavailable, number.get()), 0);
    CK_ATTRIBUTE lengthWithoutBytes{CKA_VALUE, nullptr, 4};
    EXPECT_NE(iAttribToMPI(&lengthWithoutBytes, number.get()), 0);
    EXPECT_NE(iAttribToMPI(nullptr, number.get()), 0);
}

class EcPointFromDer : public ::testing::Test {
protected:
    // The group's generator as an uncompressed point, wrapped in an OCTET STRING.
    Bytes wrappedGenerator(mbedtls_ecp_group_id group)
    {
        EcKeypair keypair;
        // The generator is written uncompressed as one prefix byte plus two coordinates: 65 bytes
        // for P-256 and 133 for P-521. The 200-byte buffer keeps the length below 256.
        mbedtls_ecp_group_load(&keypair.get()->grp, group);
        Bytes point(200);
        std::size_t length = 0;
        mbedtls_ecp_point_write_binary(&keypair.get()->grp, &keypair.get()->grp.G, MBEDTLS_ECP_PF_UNCOMPRESSED, &length,
                                       point.data(), point.size());
        point.resize(length);
        Bytes der = {0x04};
        // DER lengths above 127 need the long form, where 0x81 says one length byte follows.
        // P-521's 133 becomes 81 85, while P-256's 65 stays a single byte.
        if (length > 0x7F) {
            der.push_back(0x81);
        }
        der.push_back(static_cast<unsigned char>(length));
        der.insert(der.end(), point.begin(), point.end());
        return der;
    }

    bool load(mbedtls_ecp_group_id group, Bytes der)
    {
        EcKeypair keypair;
        // The group is loaded before decoding, because the decoder needs the curve. The no-group
        // case below shows the result without it.
        mbedtls_ecp_group_load(&keypair.get()->grp, group);
        const bool loaded = bLoadECPublicKeyDER(keypair.get(), der.data(), der.size());
        if (loaded) {
            EXPECT_EQ(mbedtls_ecp_point_cmp(&keypair.get()->Q, &keypair.get()->grp.G), 0);
        }
        return loaded;
    }

    using EcKeypair = MbedTlsOwner<mbedtls_ecp_keypair, mbedtls_ecp_keypair_init, mbedtls_ecp_keypair_free>;
};

TEST_F(EcPointFromDer, ShortAndLongFormLengthsBothRead)
{
    EXPECT_TRUE(load(MBEDTLS_ECP_DP_SECP256R1, wrappedGenerator(MBEDTLS_ECP_DP_SECP256R1)));
    const Bytes p521 = wrappedGenerator(MBEDTLS_ECP_DP_SECP521R1);
    ASSERT_EQ(p521[1], 0x81);  // 133 bytes of point
    EXPECT_TRUE(load(MBEDTLS_ECP_DP_SECP521R1, p521));
    EXPECT_TRUE(load(MBEDTLS_ECP_DP_BP512R1, wrappedGenerator(MBEDTLS_ECP_DP_BP512R1)));
}

TEST_F(EcPointFromDer, RefusesWhatIsNotExactlyOneOctetStringWithAPoint)
{
    const Bytes good = wrappedGenerator(MBEDTLS_ECP_DP_SECP256R1);
    // Dropping the first two bytes removes the tag and the one-byte length, which leaves the bare
    // point.
    const Bytes rawPoint(good.begin() + 2, good.end());
    Bytes trailing = good;
    trailing.push_back(0x00);
    const Bytes truncated(good.begin(), good.end() - 1);
    Bytes wrongTag = good;
    wrongTag[0] = 0x03;

    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP256R1, rawPoint));
    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP256R1, trailing));
    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP256R1, truncated));
    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP256R1, wrongTag));
    // The bytes are the same, but the keypair's group is P-384, so the point does not belong to
    // it.
    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP384R1, good));  // a point of another curve
    EXPECT_FALSE(load(MBEDTLS_ECP_DP_SECP256R1, {}));

    // This keypair never has a group loaded, so even well-formed DER must be refused.
    EcKeypair noGroup;
    Bytes der = good;
    EXPECT_FALSE(bLoadECPublicKeyDER(noGroup.get(), der.data(), der.size()));
}

}  // namespace
