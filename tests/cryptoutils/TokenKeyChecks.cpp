/*
 * Helpers that read and sign on the token through the global PKCS#11 function list g_ptr, together
 * with the set-up code for the two test fixtures. Attribute reads, object searches and signing all
 * throw std::runtime_error on any return other than CKR_OK, so a test stops at the first token
 * failure. tokenSignatureVerifies connects token signing to an OpenSSL check: it converts the
 * token's raw ECDSA output to DER first. Inspection is scoped: it initialises the library and logs
 * in on construction, and closes the session and finalises the library on destruction.
 */
#include "TokenKeyChecks.h"

#include "EcdsaSignatureDer.h"
#include "MbedtlsMpi.h"
#include "OpenSslChecks.h"
#include "vokt.h"

#include <array>
#include <stdexcept>

namespace {

// A single-part sign with a mechanism that takes no parameters. The 1024-byte buffer is trimmed to
// the length the token writes back.
Bytes tokenSign(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, CK_MECHANISM_TYPE mechanismType, Bytes data)
{
    CK_MECHANISM mechanism{mechanismType, nullptr, 0};
    if (g_ptr->C_SignInit(session, &mechanism, key) != CKR_OK) {
        throw std::runtime_error("C_SignInit failed");
    }
    Bytes signature(1024);
    CK_ULONG length = signature.size();
    if (g_ptr->C_Sign(session, data.data(), data.size(), signature.data(), &length) != CKR_OK) {
        throw std::runtime_error("C_Sign failed");
    }
    signature.resize(length);
    return signature;
}

}  // namespace

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes attributeBytes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type)
{
    // The first call passes no buffer, so the token reports the value's length. The second call
    // fills a buffer of that size.
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    if (g_ptr->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        throw std::runtime_error("cannot read attribute " + std::to_string(type));
    }
    Bytes value(attribute.ulValueLen);
    attribute.pValue = value.data();
    if (g_ptr->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        throw std::runtime_error("cannot read attribute " + std::to_string(type));
    }
    // The length the token reports on the second call is the one kept.
    value.resize(attribute.ulValueLen);
    return value;
}

bool attributeTrue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type)
{
    const Bytes value = attributeBytes(session, object, type);
    // Only a one-byte CK_TRUE counts as true; an empty value or one of any other size reads as
    // false.
    return value.size() == 1 && value[0] == CK_TRUE;
}

CK_ULONG attributeNumber(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type)
{
    CK_ULONG number = 0;
    // The value is read straight into a CK_ULONG in a single call. A value larger than that makes
    // the call fail, which throws.
    CK_ATTRIBUTE attribute{type, &number, sizeof number};
    if (g_ptr->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        throw std::runtime_error("cannot read attribute " + std::to_string(type));
    }
    return number;
}

std::vector<CK_OBJECT_HANDLE> findById(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass, const Bytes& id)
{
    return findObjects(session, {{CKA_CLASS, &objectClass, sizeof objectClass},
                                 {CKA_ID, const_cast<unsigned char*>(id.data()), id.size()}});
}

std::string publicKeyPemOf(mbedtls_pk_context* key)
{
    // mbedtls_pk_write_pubkey_pem writes a NUL-terminated string, so the conversion below reads
    // the text up to that terminator in the zeroed buffer.
    std::array<unsigned char, 4096> pem{};
    if (mbedtls_pk_write_pubkey_pem(key, pem.data(), pem.size()) != 0) {
        throw std::runtime_error("mbed TLS cannot write the public key");
    }
    return reinterpret_cast<const char*>(pem.data());
}

bool tokenSignatureVerifies(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE privateKey, const std::string& publicKeyPem)
{
    const Bytes hash = sha256("signed on the token");
    if (attributeNumber(session, privateKey, CKA_KEY_TYPE) == CKK_RSA) {
        // CKM_RSA_PKCS signs exactly the bytes it is given, so the hash is wrapped in its SHA-256
        // DigestInfo first to form a normal PKCS#1 v1.5 signature.
        return verifyRsaSha256(publicKeyPem, hash,
                               tokenSign(session, privateKey, CKM_RSA_PKCS, sha256DigestInfo(hash)));
    }
    const Bytes raw = tokenSign(session, privateKey, CKM_ECDSA, hash);
    MbedtlsMpi r;
    MbedtlsMpi s;
    // The token's CKM_ECDSA output is r followed by s, each of equal length. For P-256 that is 64
    // bytes, split into two halves of 32.
    const std::size_t half = raw.size() / 2;
    Bytes der(MAX_ECDSA_DER_LENGTH);
    std::size_t derLength = der.size();
    const bool encoded = mbedtls_mpi_read_binary(r.get(), raw.data(), half) == 0 &&
                         mbedtls_mpi_read_binary(s.get(), raw.data() + half, half) == 0 &&
                         ecdsa_signature_to_asn1(r.get(), s.get(), der.data(), &derLength) == 0;
    // If any step of the DER conversion fails, the result is false without OpenSSL being called.
    return encoded && verifyEcdsaDer(publicKeyPem, hash, der.data(), derLength);
}

CK_OBJECT_HANDLE createObject(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> attributes)
{
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    const CK_RV rv = g_ptr->C_CreateObject(session, attributes.data(), attributes.size(), &object);
    if (rv != CKR_OK) {
        throw std::runtime_error("C_CreateObject failed: " + std::to_string(rv));
    }
    return object;
}

void SlotOperationTest::SetUp()
{
    token.findSlotOnly();
    slot = token.slot();
}

SlotOperationTest::Inspection::Inspection(SlotOperationTest& test)
{
    // Inspection initialises the library itself, because the operations under test finalise it
    // when they finish.
    if (g_ptr->C_Initialize(nullptr) != CKR_OK) {
        throw std::runtime_error("C_Initialize failed");
    }
    std::string loginError;
    if (test.crypto.rvGetLoggedInSession(m_session, loginError, test.slot, test.token.pin(), CKU_USER,
                                         CKF_SERIAL_SESSION | CKF_RW_SESSION) != CKR_OK) {
        throw std::runtime_error("cannot log in to inspect the token: " + loginError);
    }
}

SlotOperationTest::Inspection::~Inspection()
{
    // The session is closed before the library is finalised. Both return values are ignored, so a
    // destructor never throws.
    g_ptr->C_CloseSession(m_session.hSession);
    g_ptr->C_Finalize(nullptr);
}

void TokenSessionTest::SetUp()
{
    // The token must be started before a session can be opened on it.
    token.start();
    token.openSession(crypto, session);
}
