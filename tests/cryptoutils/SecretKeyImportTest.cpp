/*
 * Tests importing a generic secret key onto the token and using it for HMAC, once with the private
 * flag set and once without. The imported object must be a sensitive, non-extractable token object
 * with the given label and ID. Its SHA-1 HMAC must match OpenSSL's HMAC over the same secret.
 */
#include "FaultInjectingFunctionList.h"
#include "OpenSslChecks.h"
#include "TokenKeyChecks.h"

#include <gtest/gtest.h>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

class SecretKeyImportTest : public TokenSessionTest, public ::testing::WithParamInterface<bool> {
protected:
    Bytes attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type)
    {
        return attributeBytes(session.hSession, object, type);
    }

    const Bytes secret = Bytes(32, 0x5A);
};

TEST_P(SecretKeyImportTest, TheKeyIsASensitiveTokenObjectThatMacsAsOpenSslDoes)
{
    const bool isPrivate = GetParam();
    unsigned long key = CK_INVALID_HANDLE;
    ASSERT_EQ(crypto.rvImportKey(session, "hmac", "mac-1", secret, CKK_GENERIC_SECRET, isPrivate, &key),
              static_cast<CK_RV>(CKR_OK));
    // Exactly one secret key carries the label, and it is the returned handle.
    EXPECT_EQ(token.find(session.hSession, CKO_SECRET_KEY, "hmac"), std::vector<CK_OBJECT_HANDLE>{key});
    EXPECT_EQ(attribute(key, CKA_ID), (Bytes{'m', 'a', 'c', '-', '1'}));
    // CKA_PRIVATE must follow the test parameter, while the other flags stay fixed for both runs.
    EXPECT_EQ(attribute(key, CKA_PRIVATE), Bytes{static_cast<unsigned char>(isPrivate ? CK_TRUE : CK_FALSE)});
    EXPECT_EQ(attribute(key, CKA_TOKEN), Bytes{CK_TRUE});
    EXPECT_EQ(attribute(key, CKA_SENSITIVE), Bytes{CK_TRUE});
    EXPECT_EQ(attribute(key, CKA_EXTRACTABLE), Bytes{CK_FALSE});

    const Bytes data = {'a', 'b', 'c'};
    Bytes mac;
    ASSERT_EQ(crypto.rvHMAC(session, CKM_SHA_1_HMAC, key, data, mac), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(mac, hmacSha1(secret, data));
}

INSTANTIATE_TEST_SUITE_P(PrivateFlag, SecretKeyImportTest, ::testing::Bool());

using SecretKeyImport = TokenSessionTest;

TEST_F(SecretKeyImport, AMissingHandleOutputIsRefused)
{
    // A null handle output is refused with CKR_ARGUMENTS_BAD.
    EXPECT_EQ(crypto.rvImportKey(session, "hmac", "mac-1", Bytes(20, 1), CKK_GENERIC_SECRET, true, nullptr),
              static_cast<CK_RV>(CKR_ARGUMENTS_BAD));
}

TEST_F(SecretKeyImport, TheTokensRefusalIsPassedThrough)
{
    FaultInjectingFunctionList faults;
    // The token's CKR_ATTRIBUTE_VALUE_INVALID from object creation comes back unchanged.
    faults.failCall("C_CreateObject", CKR_ATTRIBUTE_VALUE_INVALID);
    unsigned long key = CK_INVALID_HANDLE;
    EXPECT_EQ(crypto.rvImportKey(session, "aes", "aes-1", Bytes(16, 1), CKK_AES, true, &key),
              static_cast<CK_RV>(CKR_ATTRIBUTE_VALUE_INVALID));
}

}  // namespace
