// Token CSRs whose signing fails half-way. This file also runs with the token layer under
// AddressSanitizer: a key context left holding a foreign pointer is reported when it is freed.
#include "FaultInjectingFunctionList.h"
#include "MbedTlsOwners.h"
#include "OpenSslChecks.h"
#include "TokenKeyChecks.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

const char SUBJECT[] = "CN=Token Holder,O=Vantorel";

bool logged(const RecordingLogTarget& log, const RecordingLogTarget::Record& record)
{
    // True when any record in the log equals the given one, wherever it falls and however often it
    // occurs.
    return std::find(log.records().begin(), log.records().end(), record) != log.records().end();
}

using TokenCsrFaultTest = TokenSessionTest;

// The context given back verifies a token signature like any public key context and is freed
// normally at the end of the test.
void expectContextGivenBack(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE privateKey, PkContext& key,
                            mbedtls_pk_type_t type)
{
    // After a failed request, pk_info must again be the library's info for the original key type.
    // A different pointer means the context was not restored.
    EXPECT_EQ(key.get()->pk_info, mbedtls_pk_info_from_type(type));
    // Beyond the type, the public key read back from the context must still verify a fresh token
    // signature.
    EXPECT_TRUE(tokenSignatureVerifies(session, privateKey, publicKeyPemOf(key.get())));
}

TEST_F(TokenCsrFaultTest, AFailingTokenSignatureLeavesBothKeyTypesAsTheyWere)
{
    token.token().generateRsaKey("rsa", 1024, "01");
    token.token().generateEcKey("ec", "prime256v1", "02");
    // Both key types are run through both failure points, four cases in all.
    const std::pair<const char*, mbedtls_pk_type_t> keys[] = {{"rsa", MBEDTLS_PK_RSA}, {"ec", MBEDTLS_PK_ECKEY}};
    for (const auto& [label, type] : keys) {
        for (const char* failing : {"C_SignInit", "C_Sign"}) {
            SCOPED_TRACE(std::string(label) + " " + failing);
            // Handles are looked up for each case. at(0) throws if no object carries the label.
            const CK_OBJECT_HANDLE privateKey = token.find(session.hSession, CKO_PRIVATE_KEY, label).at(0);
            PkContext key;
            ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession,
                                          token.find(session.hSession, CKO_PUBLIC_KEY, label).at(0), key.get()),
                      CKR_OK);
            // A sentinel value that the failed call must leave unchanged.
            std::string csrPem = "untouched";
            {
                FaultInjectingFunctionList faults;
                // A failing C_Sign still reaches the token, which ends the signing operation.
                if (std::string(failing) == "C_Sign") {
                    // For C_Sign the return code is replaced while the call still runs. failCall
                    // is used for C_SignInit.
                    faults.overrideOutputLength(failing, 0, CKR_DEVICE_ERROR);
                } else {
                    faults.failCall(failing, CKR_DEVICE_ERROR);
                }
                // An argument of 7 asks for three key-usage bits. The faults object is destroyed
                // at the closing brace, so the checks after it run against the normal function
                // list.
                EXPECT_EQ(crypto.iSignCSRHSM(session, key.get(), privateKey, SUBJECT, csrPem, 7), -1);
            }
            EXPECT_EQ(csrPem, "untouched");
            // The same record is written in every case, so logged() checks that it is present, not
            // how many times.
            EXPECT_TRUE(logged(log, {40, "Failed to write csr: -1"}));
            expectContextGivenBack(session.hSession, privateKey, key, type);
        }
    }
    // Checked once after the loop, because it only needs to have been logged by at least one of
    // the cases.
    EXPECT_TRUE(logged(log, {40, "Signing failed: 30"}));
}

TEST_F(TokenCsrFaultTest, AnEcSignatureOfTheWrongLengthWritesNoRequest)
{
    token.token().generateEcKey("ec", "prime256v1", "02");
    const CK_OBJECT_HANDLE privateKey = token.find(session.hSession, CKO_PRIVATE_KEY, "ec").at(0);
    // A raw P-256 ECDSA signature from the token is 64 bytes (r and s of 32 each); 63 and 65 are
    // one byte either side of that.
    for (const CK_ULONG length : {63ul, 65ul}) {
        PkContext key;
        ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, token.find(session.hSession, CKO_PUBLIC_KEY, "ec").at(0),
                                      key.get()),
                  CKR_OK);
        std::string csrPem;
        {
            FaultInjectingFunctionList faults;
            // Only the reported output length changes; no error code is injected.
            faults.overrideOutputLength("C_Sign", length);
            EXPECT_EQ(crypto.iSignCSRHSM(session, key.get(), privateKey, SUBJECT, csrPem, 0), -1) << length;
        }
        // csrPem starts empty, so this checks that nothing was written into it.
        EXPECT_TRUE(csrPem.empty());
        expectContextGivenBack(session.hSession, privateKey, key, MBEDTLS_PK_ECKEY);
    }
}

using TokenCsrPairFaultTest = SlotOperationTest;

TEST_F(TokenCsrPairFaultTest, AGeneratedPairThatCannotBeUsedIsDestroyedAgain)
{
    struct Case {
        const char* function;
        unsigned onCall;
        const char* err;
    };
    // C_Sign fails inside the CSR writer; C_GetAttributeValue fails loading the new public key.
    const Case cases[] = {
        {"C_Sign", 1, "Failed to sign the CSR."},
        {"C_GetAttributeValue", 2, "Failed to load public key."},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.function);
        // A fixed CKA_ID lets the inspection below find any object the failed call left behind.
        Bytes id = {0x0A};
        std::string csrPem = "earlier";
        {
            FaultInjectingFunctionList faults;
            // onCall picks which numbered call fails, so earlier calls of the same function pass.
            faults.failCall(entry.function, CKR_DEVICE_ERROR, entry.onCall);
            EXPECT_NE(
                crypto.rvGenerateCSRHSM(slot, 1024, SUBJECT, "orphan", id.data(), id.size(), token.pin(), err, csrPem),
                CKR_OK);
            EXPECT_EQ(faults.calls("C_GenerateKeyPair"), 1u);
            // Two destroys are expected, one for each half of the generated pair.
            EXPECT_EQ(faults.calls("C_DestroyObject"), 2u);
        }
        // err names the stage that failed, not the token's return code.
        EXPECT_EQ(err, entry.err);
        EXPECT_TRUE(csrPem.empty());
        EXPECT_TRUE(logged(log, {30, "Destroyed the generated key pair that could not be used."}));

        // Inspection opens its own logged-in session after the call has finished. No object with
        // this id may remain.
        const Inspection inspect(*this);
        EXPECT_TRUE(findById(inspect.session(), CKO_PRIVATE_KEY, id).empty());
        EXPECT_TRUE(findById(inspect.session(), CKO_PUBLIC_KEY, id).empty());
    }
    EXPECT_TRUE(logged(log, {40, "Signing failed: 30"}));
}

TEST_F(TokenCsrPairFaultTest, AnExistingPairStaysWhenItsRequestFails)
{
    token.token().generateEcKey("ec", "prime256v1", "02");
    Bytes id = {0x02};
    std::string csrPem;
    {
        FaultInjectingFunctionList faults;
        faults.failCall("C_Sign", CKR_DEVICE_ERROR);
        // With an existing key, the call returns CKR_FUNCTION_FAILED rather than the injected
        // CKR_DEVICE_ERROR.
        EXPECT_EQ(
            crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, id.data(), id.size(), token.pin(), err, csrPem, 0),
            CKR_FUNCTION_FAILED);
        // No destroy is attempted on a key pair that the call did not create.
        EXPECT_EQ(faults.calls("C_DestroyObject"), 0u);
    }
    EXPECT_EQ(err, "Failed to sign the CSR.");
    std::string text;
    errorToStr(-1, text);
    // The last log record must be errorToStr's text for -1, at level 40.
    EXPECT_EQ(log.records().back(), (RecordingLogTarget::Record{40, text}));

    const Inspection inspect(*this);
    EXPECT_EQ(findById(inspect.session(), CKO_PRIVATE_KEY, id).size(), 1u);
}

}  // namespace
