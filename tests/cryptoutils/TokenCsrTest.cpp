/*
 * Tests CCryptoUtils' certificate requests signed by the token's private key. The first path is
 * iSignCSRHSM, which takes an open session and an mbed TLS context holding only the public key.
 * The second is rvGenerateCSRHSM, which makes a new RSA pair on a slot. The third is
 * rvGenerateCSRHSMWithExistingKey, which finds a pair by CKA_ID. Each request is parsed back with
 * inspectCsr to check its self-signature, subject, signature algorithm and key-usage bits. Refused
 * subjects, a missing half of a pair and a failing session open must return an error, clear the
 * output and destroy any pair made for the call. TokenSignCallbackTest lends a context to the
 * token through TokenSigningScope and calls mbed TLS signing directly.
 */
#include "CsrChecks.h"
#include "FaultInjectingFunctionList.h"
#include "MbedTlsOwners.h"
#include "TokenKeyChecks.h"
#include "TokenSigningScope.h"
#include "vokt.h"

#include <mbedtls/sha1.h>
#include <mbedtls/sha512.h>
#include <openssl/objects.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

// SUBJECT is the comma form handed to the code under test.
const char SUBJECT[] = "CN=Token Holder,OU=Signing,O=Vantorel,C=EE";
// SUBJECT_LINE is the slash form that inspectCsr reports for SUBJECT, with the same attributes in
// the same order.
const char SUBJECT_LINE[] = "/CN=Token Holder/OU=Signing/O=Vantorel/C=EE";

// One EC curve, named two ways: as the code under test names it (family plus size in bits) and as
// the token tool names it.
struct CurveCase {
    EECCurve curve;
    unsigned long bits;
    const char* toolName;  // the token tool's name of the curve
    const char* id;        // hexadecimal CKA_ID of the tool's key
};

// Every request from these curves is expected to be signed with ECDSA-SHA256, including the 384-
// and 521-bit curves.
const CurveCase CSR_CURVES[] = {
    {ECC_SECP_R, 256, "prime256v1", "e1"},
    {ECC_SECP_R, 384, "secp384r1", "e2"},
    {ECC_SECP_R, 521, "secp521r1", "e3"},
    {ECC_SECP_K, 256, "secp256k1", "e4"},
};

// Parses the PEM once and checks four facts. A nullopt keyUsage means the request carries no
// key-usage extension at all; a number is the expected bit byte, for example 0x80 for digital
// signature alone.
void expectTokenRequest(const std::string& csrPem, int signatureNid, std::optional<int> keyUsage)
{
    const CsrFacts facts = inspectCsr(csrPem);
    EXPECT_TRUE(facts.selfSignatureVerifies) << facts.verifierOutput << csrPem;
    EXPECT_EQ(facts.subject, SUBJECT_LINE);
    EXPECT_EQ(facts.signatureNid, signatureNid);
    EXPECT_EQ(facts.keyUsage, keyUsage);
}

using NewPairCsrTest = TokenSessionTest;

TEST_F(NewPairCsrTest, EcPairsGeneratedOnASessionAreSignedByTheToken)
{
    for (const CurveCase& entry : CSR_CURVES) {
        SCOPED_TRACE(entry.toolName);
        // The outputs start at 0, so a call that returns CKR_OK without setting a handle would
        // show up in the next calls.
        unsigned long publicKey = 0;
        unsigned long privateKey = 0;
        ASSERT_EQ(crypto.rvGenerateEC("csr", entry.toolName, entry.curve, entry.bits, session.hSession, false, false,
                                      false, true, false, publicKey, privateKey),
                  CKR_OK);
        PkContext key;
        ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, key.get()), CKR_OK);
        // Saved so the test can later check that the context carries the same info pointer after
        // the token has signed.
        const mbedtls_pk_info_t* ownInfo = key.get()->pk_info;

        // No fault is injected here; the list is used only to count calls.
        FaultInjectingFunctionList faults;
        std::string csrPem;
        ASSERT_EQ(crypto.iSignCSRHSM(session, key.get(), privateKey, SUBJECT, csrPem, KEY_EXT_DIGITAL_SIGNATURE), 0);
        // Exactly one C_Sign shows that the signature in the request came from the token.
        EXPECT_EQ(faults.calls("C_Sign"), 1u);
        expectTokenRequest(csrPem, NID_ecdsa_with_SHA256, 0x80);
        EXPECT_TRUE(samePublicKey(inspectCsr(csrPem).publicKeyPem, publicKeyPemOf(key.get())));
        // The context is given back as it came.
        EXPECT_EQ(key.get()->pk_info, ownInfo);
        // The private scalar is still zero, so the context came back holding only the public key
        // it was loaded with.
        EXPECT_EQ(mbedtls_mpi_cmp_int(&mbedtls_pk_ec(*key.get())->d, 0), 0);
    }
    EXPECT_TRUE(log.records().empty());
}

using TokenCsrSlotTest = SlotOperationTest;

TEST_F(TokenCsrSlotTest, ANewRsaPairOnTheTokenAndItsRequest)
{
    const Bytes id = {0x07, 0x00, 0x01};
    std::string csrPem;
    ASSERT_EQ(crypto.rvGenerateCSRHSM(slot, 2048, SUBJECT, "enrolment", const_cast<unsigned char*>(id.data()),
                                      id.size(), token.pin(), err, csrPem),
              CKR_OK)
        << err;
    // RSA requests are signed with SHA-256 and PKCS#1. This entry point takes no key-usage
    // argument, and its requests carry no key-usage extension.
    expectTokenRequest(csrPem, NID_sha256WithRSAEncryption, std::nullopt);

    const Inspection inspect(*this);
    // The new private key must be findable by the id passed in, and it must be private, not
    // extractable, carry the asked label and match the public key inside the request.
    const std::vector<CK_OBJECT_HANDLE> privateKeys = findById(inspect.session(), CKO_PRIVATE_KEY, id);
    ASSERT_EQ(privateKeys.size(), 1u);
    EXPECT_TRUE(attributeTrue(inspect.session(), privateKeys[0], CKA_PRIVATE));
    EXPECT_FALSE(attributeTrue(inspect.session(), privateKeys[0], CKA_EXTRACTABLE));
    EXPECT_EQ(attributeBytes(inspect.session(), privateKeys[0], CKA_LABEL), bytesOf("enrolment"));
    EXPECT_TRUE(tokenSignatureVerifies(inspect.session(), privateKeys[0], inspectCsr(csrPem).publicKeyPem));
    EXPECT_TRUE(log.records().empty());
}

TEST_F(TokenCsrSlotTest, ExistingPairsFoundByIdAreSignedByTheToken)
{
    struct Case {
        const char* label;
        Bytes id;
        int signatureNid;
    };
    std::vector<Case> cases;
    for (const CurveCase& entry : CSR_CURVES) {
        // The tool's curve name doubles as the key's label. Each id is one byte parsed from hex,
        // so "e3" becomes 0xe3.
        token.token().generateEcKey(entry.toolName, entry.toolName, entry.id);
        cases.push_back(
            {entry.toolName, {static_cast<unsigned char>(std::stoi(entry.id, nullptr, 16))}, NID_ecdsa_with_SHA256});
    }
    token.token().generateRsaKey("rsa", 2048, "a1");
    cases.push_back({"rsa", {0xa1}, NID_sha256WithRSAEncryption});

    for (Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        std::string csrPem;
        // Key-usage argument 7 is expected to produce 0xC4 in every request, for both EC and RSA
        // keys.
        ASSERT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, entry.id.data(), entry.id.size(), token.pin(),
                                                         err, csrPem, 7),
                  CKR_OK)
            << err;
        expectTokenRequest(csrPem, entry.signatureNid, 0xC4);
    }
    // The token tool exports these two: the requests carry exactly the token's public keys.
    for (const char* label : {"prime256v1", "rsa"}) {
        Bytes id = label == std::string("rsa") ? Bytes{0xa1} : Bytes{0xe1};
        std::string csrPem;
        ASSERT_EQ(
            crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, id.data(), id.size(), token.pin(), err, csrPem, 0),
            CKR_OK);
        // The two exportable keys are compared against the tool's own export of the public key,
        // not against a value read back through the code under test.
        EXPECT_TRUE(samePublicKey(inspectCsr(csrPem).publicKeyPem, token.token().publicKeyPem(label))) << label;
    }
    EXPECT_TRUE(log.records().empty());
}

TEST_F(TokenCsrSlotTest, KeyUsageIsTheRequestedBitsAndAbsentWhenThereAreNone)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    // The three named flags map to 0x80, 0x04 and 0x40. An argument of 7 sets all three
    // (0x80|0x40|0x04 = 0xC4). An argument of 8 sets none of the known bits, so no extension is
    // written, and 15 gives the same result as 7.
    const std::pair<TKeyExtensions, std::optional<int>> cases[] = {
        {0, std::nullopt},
        {KEY_EXT_DIGITAL_SIGNATURE, 0x80},
        {KEY_EXT_KEY_CERT_SIGN, 0x04},
        {KEY_EXT_NON_REPUDIATION, 0x40},
        {KEY_EXT_DIGITAL_SIGNATURE | KEY_EXT_NON_REPUDIATION, 0xC0},
        {7, 0xC4},
        {8, std::nullopt},
        {15, 0xC4},
    };
    for (const auto& [extensions, keyUsage] : cases) {
        // The same existing key is reused in every case; only the extension argument changes.
        Bytes id = {0x01};
        std::string csrPem;
        ASSERT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, id.data(), id.size(), token.pin(), err, csrPem,
                                                         extensions),
                  CKR_OK);
        EXPECT_EQ(inspectCsr(csrPem).keyUsage, keyUsage) << extensions;
    }
}

TEST_F(TokenCsrSlotTest, AMissingHalfOfThePairIsNamed)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    Bytes absent = {0x02};
    // The string is prefilled so the check below proves that a failed call empties the output
    // rather than leaving it as it was.
    std::string csrPem = "earlier";
    EXPECT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, absent.data(), absent.size(), token.pin(), err,
                                                     csrPem, 0),
              CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "No private key found with the supplied ID.");
    EXPECT_TRUE(csrPem.empty());

    Bytes id = {0x01};
    {
        const Inspection inspect(*this);
        // Deleting only the public half lets the private lookup succeed, so the second call fails
        // at the public lookup and gets that error text instead.
        ASSERT_EQ(g_ptr->C_DestroyObject(inspect.session(), findById(inspect.session(), CKO_PUBLIC_KEY, id).at(0)),
                  CKR_OK);
    }
    EXPECT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, id.data(), id.size(), token.pin(), err, csrPem, 0),
              CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "No public key found with the supplied ID.");
}

TEST_F(TokenCsrSlotTest, ARejectedSubjectIsASigningFailureWithTheLibrarysText)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    Bytes id = {0x01};
    std::string csrPem;
    // An unknown attribute type makes mbed TLS refuse the subject, which this code reports as a
    // signing failure.
    EXPECT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, "XX=unknown attribute", id.data(), id.size(), token.pin(),
                                                     err, csrPem, 0),
              CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "Failed to sign the CSR.");
    EXPECT_TRUE(csrPem.empty());
    std::string text;
    errorToStr(MBEDTLS_ERR_X509_UNKNOWN_OID, text);
    // Exactly two records are expected: first the subject failure with its numeric code, then
    // errorToStr's text for that same code.
    EXPECT_EQ(
        log.records(),
        (Records{{40, "Failed to set csr subject name: " + std::to_string(MBEDTLS_ERR_X509_UNKNOWN_OID)}, {40, text}}));
}

TEST_F(TokenCsrSlotTest, ARequestMadeLeavesNoErrorText)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    Bytes existing = {0x01};
    std::string csrPem;
    // err is preset so that a successful call must clear it, not merely leave it untouched.
    err = "an earlier text";
    ASSERT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, SUBJECT, existing.data(), existing.size(), token.pin(), err,
                                                     csrPem, 0),
              CKR_OK);
    EXPECT_EQ(err, "");

    Bytes fresh = {0x02};
    err = "an earlier text";
    ASSERT_EQ(
        crypto.rvGenerateCSRHSM(slot, 1024, SUBJECT, "enrolment", fresh.data(), fresh.size(), token.pin(), err, csrPem),
        CKR_OK);
    EXPECT_EQ(err, "");
}

TEST_F(TokenCsrSlotTest, ASubjectThatIsNotUtf8IsASigningFailure)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    for (const std::string& subject : NOT_UTF8_SUBJECTS) {
        SCOPED_TRACE(subject);
        Bytes id = {0x01};
        std::string csrPem = "earlier";
        EXPECT_EQ(
            crypto.rvGenerateCSRHSMWithExistingKey(slot, subject, id.data(), id.size(), token.pin(), err, csrPem, 0),
            CKR_FUNCTION_FAILED);
        EXPECT_EQ(err, "Failed to sign the CSR.");
        EXPECT_TRUE(csrPem.empty());
    }

    // Only the first subject goes through the new-pair path. The pair that path creates must be
    // destroyed once the subject is refused.
    Bytes fresh = {0x02};
    std::string csrPem;
    EXPECT_EQ(crypto.rvGenerateCSRHSM(slot, 1024, NOT_UTF8_SUBJECTS[0], "enrolment", fresh.data(), fresh.size(),
                                      token.pin(), err, csrPem),
              CKR_FUNCTION_FAILED);
    EXPECT_EQ(err, "Failed to sign the CSR.");
    EXPECT_TRUE(csrPem.empty());
    // The pair made for the refused request goes again.
    const Inspection inspect(*this);
    EXPECT_TRUE(findById(inspect.session(), CKO_PRIVATE_KEY, fresh).empty());
}

TEST_F(TokenCsrSlotTest, ASubjectWithAZeroByteIsASigningFailureNotARequestCutShort)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    // Each subject gets a fresh id (0x10, 0x11, ...), so objects left by one case cannot hide or
    // be mistaken for another's.
    unsigned char fresh = 0x10;
    for (const std::string& subject : SUBJECTS_WITH_ZERO_BYTE) {
        SCOPED_TRACE(::testing::PrintToString(subject));
        Bytes existing = {0x01};
        std::string csrPem = "earlier";
        EXPECT_EQ(crypto.rvGenerateCSRHSMWithExistingKey(slot, subject, existing.data(), existing.size(), token.pin(),
                                                         err, csrPem, KEY_EXT_DIGITAL_SIGNATURE),
                  CKR_FUNCTION_FAILED);
        EXPECT_EQ(err, "Failed to sign the CSR.");
        EXPECT_TRUE(csrPem.empty());

        Bytes id = {fresh++};
        csrPem = "earlier";
        EXPECT_EQ(
            crypto.rvGenerateCSRHSM(slot, 1024, subject, "enrolment", id.data(), id.size(), token.pin(), err, csrPem),
            CKR_FUNCTION_FAILED);
        EXPECT_EQ(err, "Failed to sign the CSR.");
        EXPECT_TRUE(csrPem.empty());
        // The pair made for the refused request goes again.
        const Inspection inspect(*this);
        EXPECT_TRUE(findById(inspect.session(), CKO_PRIVATE_KEY, id).empty());
        EXPECT_TRUE(findById(inspect.session(), CKO_PUBLIC_KEY, id).empty());
    }
    // These subjects fail with MBEDTLS_ERR_X509_INVALID_NAME, not the unknown-OID code. The count
    // covers both calls made for every subject.
    const RecordingLogTarget::Record rejected{40, "Failed to set csr subject name: " +
                                                      std::to_string(MBEDTLS_ERR_X509_INVALID_NAME)};
    EXPECT_EQ(std::count(log.records().begin(), log.records().end(), rejected), 4);
}

TEST_F(TokenCsrSlotTest, TheSecondSessionOfANewPairMustOpenBeforeAnythingIsGenerated)
{
    FaultInjectingFunctionList faults;
    // The third argument selects the second C_OpenSession; the first one succeeds.
    faults.failCall("C_OpenSession", CKR_SESSION_COUNT, 2);
    Bytes id = {0x09};
    std::string csrPem;
    EXPECT_EQ(crypto.rvGenerateCSRHSM(slot, 1024, SUBJECT, "enrolment", id.data(), id.size(), token.pin(), err, csrPem),
              CKR_SESSION_COUNT);
    EXPECT_EQ(err, "Failed to open session.");
    // No key pair is generated. The session that did open is closed once, and the library is
    // finalised once.
    EXPECT_EQ(faults.calls("C_GenerateKeyPair"), 0u);
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
}

// The signing callbacks driven by mbed TLS directly, for digests the CSR writer never asks for.
class TokenSignCallbackTest : public TokenSessionTest {
protected:
    void loadKeyPair(const char* label)
    {
        privateKey = token.find(session.hSession, CKO_PRIVATE_KEY, label).at(0);
        const CK_OBJECT_HANDLE publicKey = token.find(session.hSession, CKO_PUBLIC_KEY, label).at(0);
        ASSERT_EQ(crypto.rvLoadPubKey(err, session.hSession, publicKey, key.get()), CKR_OK);
    }

    // Lends the context to the token for a single mbed TLS sign call. The signer is declared
    // before the scope because the scope refers to it, and the loan ends when the scope is
    // destroyed at return. The 1024-byte buffer is trimmed to the length mbed TLS reports.
    int signOnToken(mbedtls_md_type_t digest, const Bytes& hash, Bytes& signature)
    {
        const TokenSignContext signer{privateKey, session.hSession, &crypto};
        const TokenSigningScope scope(*key.get(), signer);
        EXPECT_TRUE(scope.active());
        signature.assign(1024, 0);
        std::size_t length = 0;
        const int rc =
            mbedtls_pk_sign(key.get(), digest, hash.data(), hash.size(), signature.data(), &length, nullptr, nullptr);
        signature.resize(length);
        return rc;
    }

    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    PkContext key;
};

TEST_F(TokenSignCallbackTest, RsaSignsTheDigestInfoOfEachDigest)
{
    token.token().generateRsaKey("rsa", 1024, "01");
    loadKeyPair("rsa");
    // Each hash is sized to its digest: 20, 32 and 64 bytes.
    const std::pair<mbedtls_md_type_t, std::size_t> digests[] = {
        {MBEDTLS_MD_SHA1, 20}, {MBEDTLS_MD_SHA256, 32}, {MBEDTLS_MD_SHA512, 64}};
    for (const auto& [digest, size] : digests) {
        const Bytes hash(size, 0xAB);
        Bytes signature;
        ASSERT_EQ(signOnToken(digest, hash, signature), 0) << digest;
        // The context, given back, checks the token's signature like any RSA public key.
        EXPECT_EQ(mbedtls_pk_verify(key.get(), digest, hash.data(), hash.size(), signature.data(), signature.size()), 0)
            << digest;
    }
    Bytes signature;
    // A call that names no digest must fail.
    EXPECT_NE(signOnToken(MBEDTLS_MD_NONE, Bytes(32, 0xAB), signature), 0);
}

TEST_F(TokenSignCallbackTest, WithoutALentContextNothingIsSigned)
{
    token.token().generateEcKey("ec", "prime256v1", "01");
    loadKeyPair("ec");
    const Bytes hash(32, 0xCD);
    Bytes signature(1024);
    std::size_t length = 0;
    FaultInjectingFunctionList faults;
    // Called directly, with no lent context, the EC callback returns -1 and the RSA callback
    // returns -0x4080, and neither reaches the token: C_SignInit is never called.
    EXPECT_EQ(vokt_ec_sign_func(mbedtls_pk_ec(*key.get()), MBEDTLS_MD_SHA256, hash.data(), hash.size(),
                                signature.data(), &length, nullptr, nullptr),
              -1);
    EXPECT_EQ(vokt_rsa_sign_func(mbedtls_pk_ec(*key.get()), MBEDTLS_MD_SHA256, hash.data(), hash.size(),
                                 signature.data(), &length, nullptr, nullptr),
              -0x4080);
    EXPECT_EQ(faults.calls("C_SignInit"), 0u);

    // A context lent once cannot be lent again while the first loan lasts.
    const TokenSignContext signer{privateKey, session.hSession, &crypto};
    const TokenSigningScope first(*key.get(), signer);
    // The second scope over the same context is inactive while the first one is still alive.
    const TokenSigningScope second(*key.get(), signer);
    EXPECT_TRUE(first.active());
    EXPECT_FALSE(second.active());
}

}  // namespace
