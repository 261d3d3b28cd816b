/*
 * Tests loading public keys from token objects in three ways: into an mbed TLS context chosen by
 * key type, into one as RSA only, or as raw modulus and exponent bytes. The shared fixture
 * supplies the token, session, utilities, error text and log target. FaultInjectingFunctionList
 * objects make chosen PKCS#11 calls report other lengths or results, so each test drives one
 * failure at a time. PublicKeyObjectTest creates objects from hand-made attributes to reach values
 * the token's own key generation does not give, such as an unknown curve or an exponent too long
 * to read.
 */
#include "CsrChecks.h"
#include "FaultInjectingFunctionList.h"
#include "MbedTlsOwners.h"
#include "TokenKeyChecks.h"

#include <mbedtls/rsa.h>

#include <gtest/gtest.h>

#include <list>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

using PublicKeyLoadingTest = TokenSessionTest;

TEST_F(PublicKeyLoadingTest, RsaAndEcKeysMadeByTheTokenToolsLoadAsTheyAre)
{
    // 2048 bits give a 256-byte modulus, which the RSA-only loader below checks.
    token.token().generateRsaKey("rsa", 2048, "01");
    token.token().generateEcKey("ec", "prime256v1", "02");
    for (const char* label : {"rsa", "ec"}) {
        SCOPED_TRACE(label);
        const CK_OBJECT_HANDLE publicKey = token.find(session.hSession, CKO_PUBLIC_KEY, label).at(0);
        PkContext key;
        ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, key.get()), CKR_OK) << err;
        // The loaded key is written back to PEM and compared with the PEM the token tools report
        // for the same label.
        EXPECT_TRUE(samePublicKey(publicKeyPemOf(key.get()), token.token().publicKeyPem(label)));
    }
    const CK_OBJECT_HANDLE rsaKey = token.find(session.hSession, CKO_PUBLIC_KEY, "rsa").at(0);
    PkContext key;
    ASSERT_EQ(crypto.rvLoadRSAPubKey(err, session.hSession, rsaKey, key.get()), CKR_OK);
    EXPECT_EQ(mbedtls_pk_rsa(*key.get())->len, 256u);
    // A successful load writes no log records.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(PublicKeyLoadingTest, OnlyRsaAndEcKeysAreLoaded)
{
    token.token().importSecretKey("secret", Bytes(32, 0x11), "03");
    const CK_OBJECT_HANDLE secret = token.find(session.hSession, CKO_SECRET_KEY, "secret").at(0);
    PkContext key;
    // A secret key object is refused with CKR_FUNCTION_FAILED and this exact message.
    EXPECT_EQ(crypto.rvLoadPubKey(err, session.hSession, secret, key.get()), CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "Not a public key.");

    token.token().generateEcKey("ec", "prime256v1", "02");
    const CK_OBJECT_HANDLE ecKey = token.find(session.hSession, CKO_PUBLIC_KEY, "ec").at(0);
    FaultInjectingFunctionList faults;
    // The key type attribute now reports length 0, so its value cannot be read and the load fails
    // with CKR_DATA_INVALID. Even after two failed loads the context still has type
    // MBEDTLS_PK_NONE.
    faults.overrideAttributeLength(CKA_KEY_TYPE, 0, 1);
    EXPECT_EQ(crypto.rvLoadPubKey(err, session.hSession, ecKey, key.get()), CKR_DATA_INVALID);
    EXPECT_EQ(err, "Key type value invalid.");
    EXPECT_EQ(mbedtls_pk_get_type(key.get()), MBEDTLS_PK_NONE);
}

TEST_F(PublicKeyLoadingTest, RawModulusAndExponentTakeTheLengthsOfTheSecondRead)
{
    token.token().generateRsaKey("rsa", 2048, "01");
    const CK_OBJECT_HANDLE publicKey = token.find(session.hSession, CKO_PUBLIC_KEY, "rsa").at(0);

    FaultInjectingFunctionList faults;
    // The size query announces more than the values hold.
    faults.overrideAttributeLength(CKA_MODULUS, 300, 1);
    faults.overrideAttributeLength(CKA_PUBLIC_EXPONENT, 8, 1);
    Bytes modulus;
    Bytes exponent;
    // The loader must size its buffers from the lengths the value read returns. The modulus ends
    // at 256 bytes instead of the announced 300, and the exponent at three bytes, 01 00 01,
    // instead of 8.
    ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, modulus, exponent), CKR_OK);
    EXPECT_EQ(modulus, attributeBytes(session.hSession, publicKey, CKA_MODULUS));
    EXPECT_EQ(modulus.size(), 256u);
    EXPECT_EQ(exponent, (Bytes{0x01, 0x00, 0x01}));
}

TEST_F(PublicKeyLoadingTest, AttributeReadFailuresAreLoggedAndReturned)
{
    token.token().generateRsaKey("rsa", 1024, "01");
    const CK_OBJECT_HANDLE publicKey = token.find(session.hSession, CKO_PUBLIC_KEY, "rsa").at(0);
    FaultInjectingFunctionList faults;
    Bytes modulus;
    Bytes exponent;
    // The first injected failure hits the size query and the second hits the value read, as the
    // two log records show. Each record carries the return code in hex: 0x30 is CKR_DEVICE_ERROR
    // and 0x32 is CKR_DEVICE_REMOVED.
    faults.failCall("C_GetAttributeValue", CKR_DEVICE_ERROR, 1);
    EXPECT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, modulus, exponent), CKR_DEVICE_ERROR);
    faults.failCall("C_GetAttributeValue", CKR_DEVICE_REMOVED, 2);
    PkContext key;
    EXPECT_EQ(crypto.rvLoadRSAPubKey(err, session.hSession, publicKey, key.get()), CKR_DEVICE_REMOVED);
    EXPECT_EQ(log.records(), (Records{{40, "C_GetAttributeValue failed while determining size, 0x30"},
                                      {40, "C_GetAttributeValue failed while retrieving values, 0x32"}}));
    // A failed read leaves the output vector empty.
    EXPECT_TRUE(modulus.empty());
}

// Public key objects made from raw attributes, for values the token's own generation never gives.
class PublicKeyObjectTest : public TokenSessionTest {
protected:
    CK_OBJECT_HANDLE ecObject(Bytes ecParams, Bytes ecPoint)
    {
        // Each value is stored in m_values before its address goes into the template. The bytes
        // therefore stay valid through object creation and for the fixture's whole life.
        m_values.push_back(std::move(ecParams));
        Bytes& params = m_values.back();
        // Pushing the second value does not move the first, because m_values is a list. With a
        // vector, params could dangle after this push_back.
        m_values.push_back(std::move(ecPoint));
        Bytes& point = m_values.back();
        return createObject(session.hSession, {{CKA_CLASS, &m_publicKeyClass, sizeof m_publicKeyClass},
                                               {CKA_KEY_TYPE, &m_ecType, sizeof m_ecType},
                                               {CKA_EC_PARAMS, params.data(), params.size()},
                                               {CKA_EC_POINT, point.data(), point.size()}});
    }

    CK_OBJECT_HANDLE rsaObject(Bytes modulus, Bytes exponent)
    {
        m_values.push_back(std::move(modulus));
        Bytes& modulusBytes = m_values.back();
        m_values.push_back(std::move(exponent));
        Bytes& exponentBytes = m_values.back();
        return createObject(session.hSession, {{CKA_CLASS, &m_publicKeyClass, sizeof m_publicKeyClass},
                                               {CKA_KEY_TYPE, &m_rsaType, sizeof m_rsaType},
                                               {CKA_MODULUS, modulusBytes.data(), modulusBytes.size()},
                                               {CKA_PUBLIC_EXPONENT, exponentBytes.data(), exponentBytes.size()}});
    }

    // The generator of P-256, uncompressed, in an OCTET STRING.
    static Bytes p256Point()
    {
        Bytes point = {0x04, 0x41, 0x04};
        const Bytes x = {0x6B, 0x17, 0xD1, 0xF2, 0xE1, 0x2C, 0x42, 0x47, 0xF8, 0xBC, 0xE6,
                         0xE5, 0x63, 0xA4, 0x40, 0xF2, 0x77, 0x03, 0x7D, 0x81, 0x2D, 0xEB,
                         0x33, 0xA0, 0xF4, 0xA1, 0x39, 0x45, 0xD8, 0x98, 0xC2, 0x96};
        const Bytes y = {0x4F, 0xE3, 0x42, 0xE2, 0xFE, 0x1A, 0x7F, 0x9B, 0x8E, 0xE7, 0xEB,
                         0x4A, 0x7C, 0x0F, 0x9E, 0x16, 0x2B, 0xCE, 0x33, 0x57, 0x6B, 0x31,
                         0x5E, 0xCE, 0xCB, 0xB6, 0x40, 0x68, 0x37, 0xBF, 0x51, 0xF5};
        point.insert(point.end(), x.begin(), x.end());
        point.insert(point.end(), y.begin(), y.end());
        return point;
    }

    const Bytes p256Params = {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};

private:
    // The class and key type are members because the templates hold their addresses.
    CK_OBJECT_CLASS m_publicKeyClass = CKO_PUBLIC_KEY;
    CK_KEY_TYPE m_ecType = CKK_EC;
    CK_KEY_TYPE m_rsaType = CKK_RSA;
    // Owns every value handed to ecObject and rsaObject. List nodes never move, so references
    // taken from back() stay valid.
    std::list<Bytes> m_values;
};

TEST_F(PublicKeyObjectTest, EcObjectsLoadOnlyWithAKnownCurveAndAWrappedPoint)
{
    const Bytes wrapped = p256Point();
    // Dropping the tag and length bytes leaves a bare point, which must be refused.
    const Bytes raw(wrapped.begin() + 2, wrapped.end());
    struct Case {
        const char* name;
        Bytes params;
        Bytes point;
        CK_RV expected;
    };
    // Only the known curve with a wrapped point loads. An unwrapped point, a curve mbed TLS lacks,
    // or the Ed25519 OID each give CKR_FUNCTION_FAILED.
    const Case cases[] = {
        {"P-256 point in an OCTET STRING", p256Params, wrapped, CKR_OK},
        {"point without its OCTET STRING", p256Params, raw, CKR_FUNCTION_FAILED},
        {"curve mbed TLS does not know (prime239v1)",
         {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x04},
         wrapped,
         CKR_FUNCTION_FAILED},
        {"Ed25519's OID", {0x06, 0x03, 0x2B, 0x65, 0x70}, wrapped, CKR_FUNCTION_FAILED},
    };
    for (const Case& entry : cases) {
        PkContext key;
        // Each case creates its own object and loads it into a fresh context.
        EXPECT_EQ(crypto.rvLoadECPubKey(err, session.hSession, ecObject(entry.params, entry.point), key.get()),
                  entry.expected)
            << entry.name;
    }

    // The Montgomery pattern names Curve25519, whose points are 32 bytes of X.
    Bytes montgomeryPoint = {0x04, 0x20};
    // The point is 32 bytes of X after the 04 20 header.
    montgomeryPoint.insert(montgomeryPoint.end(), 32, 0x09);
    PkContext key;
    ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession,
                                  ecObject({0x06, 0x04, 0x00, 0x03, 0x65, 0x70}, montgomeryPoint), key.get()),
              CKR_OK);
    // The generic loader takes the EC path, and the loaded group is Curve25519.
    EXPECT_EQ(mbedtls_pk_ec(*key.get())->grp.id, MBEDTLS_ECP_DP_CURVE25519);
}

TEST_F(PublicKeyObjectTest, AnRsaExponentThatCannotBeReadIsAFailureNot65537)
{
    // A 2048-bit odd modulus: the first byte has its top bit set and the last byte is odd.
    Bytes modulus(256, 0x5A);
    modulus.front() = 0xC3;
    modulus.back() = 0x61;
    // More bytes than mbed TLS reads into one number; their value is 3.
    Bytes exponent(80001, 0x00);
    exponent.back() = 0x03;
    const CK_OBJECT_HANDLE object = rsaObject(modulus, exponent);

    PkContext key;
    // The oversized exponent is refused with this message instead of being loaded as some default.
    EXPECT_EQ(crypto.rvLoadPubKey(err, session.hSession, object, key.get()), CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "Failed to load public key.");

    PkContext sameKeyReadable;
    // The same modulus with exponent 3, written as one byte, loads fine. So the failure above
    // comes from the exponent's length, not its value.
    const CK_OBJECT_HANDLE readable = rsaObject(modulus, {0x03});
    ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, readable, sameKeyReadable.get()), CKR_OK);
    EXPECT_EQ(mbedtls_mpi_cmp_int(&mbedtls_pk_rsa(*sameKeyReadable.get())->E, 3), 0);
}

}  // namespace
