// RSA and EC public key objects of the token read into mbed TLS.
#include "cryptoutils.h"

#include "KeyTypeValue.h"

#include <array>

// Two-pass attribute read: the first call learns both lengths, the second fills buffers of those
// sizes. The outputs are replaced only when both passes succeed.
CK_RV CCryptoUtils::rvReadModulusAndExponent(unsigned long session, unsigned long key,
                                             std::vector<unsigned char>& modulus,
                                             std::vector<unsigned char>& exponent) const
{
    // Null value pointers make the first call a length query for both attributes at once.
    std::array<CK_ATTRIBUTE, 2> attributes{{{CKA_MODULUS, nullptr, 0}, {CKA_PUBLIC_EXPONENT, nullptr, 0}}};
    CK_RV rv = rvAttributeLengths(session, key, attributes.data(), attributes.size());
    if (rv != CKR_OK) {
        return rv;
    }

    std::vector<unsigned char> modulusBytes(attributes[0].ulValueLen);
    std::vector<unsigned char> exponentBytes(attributes[1].ulValueLen);
    attributes[0].pValue = modulusBytes.data();
    attributes[1].pValue = exponentBytes.data();
    // The lambda accepts the second call's result only if each reported length still fits the
    // buffer sized from the first call.
    rv = rvAttributeValues(session, key, attributes.data(), attributes.size(), [&] {
        return attributes[0].ulValueLen <= modulusBytes.size() && attributes[1].ulValueLen <= exponentBytes.size();
    });
    if (rv != CKR_OK) {
        return rv;
    }
    // The values are as long as the second call says: bytes beyond that were never written.
    modulusBytes.resize(attributes[0].ulValueLen);
    exponentBytes.resize(attributes[1].ulValueLen);
    // Swapping in the finished buffers leaves the caller's vectors untouched on every earlier
    // return.
    modulus.swap(modulusBytes);
    exponent.swap(exponentBytes);
    return CKR_OK;
}

// Returns the raw modulus and exponent bytes instead of loading them into a context; err is never
// set on this path.
CK_RV CCryptoUtils::rvLoadPubKey(std::string& /*err*/, unsigned long session, unsigned long key,
                                 std::vector<unsigned char>& modulus, std::vector<unsigned char>& exponent)
{
    return rvReadModulusAndExponent(session, key, modulus, exponent);
}

// Reads CKA_KEY_TYPE and sends the key to the RSA or EC loader. Any other key type is refused with
// a message.
CK_RV CCryptoUtils::rvLoadPubKey(std::string& err, unsigned long session, unsigned long key, void* publicKeyContext)
{
    if (publicKeyContext == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    std::vector<unsigned char> keyTypeBytes;
    const CK_RV rv = rvReadAttribute(session, key, CKA_KEY_TYPE, keyTypeBytes);
    if (rv != CKR_OK) {
        return rv;
    }
    CK_KEY_TYPE keyType = 0;
    // The attribute's bytes must decode to a CK_KEY_TYPE, otherwise the result is
    // CKR_DATA_INVALID.
    if (!bKeyTypeValue(keyTypeBytes, keyType)) {
        err = "Key type value invalid.";
        return CKR_DATA_INVALID;
    }
    if (keyType == CKK_RSA) {
        return rvLoadRSAPubKey(err, session, key, publicKeyContext);
    }
    if (keyType == CKK_EC) {
        return rvLoadECPubKey(err, session, key, publicKeyContext);
    }
    err = "Not a public key.";
    return CKR_FUNCTION_FAILED;
}

// Reads the modulus and exponent and wraps them in attributes for bLoadRSAPublicKey, which takes
// the exponent before the modulus.
CK_RV CCryptoUtils::rvLoadRSAPubKey(std::string& err, unsigned long session, unsigned long key, void* publicKeyContext)
{
    if (publicKeyContext == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    std::vector<unsigned char> modulus;
    std::vector<unsigned char> exponent;
    const CK_RV rv = rvReadModulusAndExponent(session, key, modulus, exponent);
    if (rv != CKR_OK) {
        return rv;
    }
    CK_ATTRIBUTE modulusAttribute{CKA_MODULUS, modulus.data(), modulus.size()};
    CK_ATTRIBUTE exponentAttribute{CKA_PUBLIC_EXPONENT, exponent.data(), exponent.size()};
    if (!bLoadRSAPublicKey(static_cast<mbedtls_pk_context*>(publicKeyContext), &exponentAttribute, &modulusAttribute)) {
        err = "Failed to load public key.";
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

// The order matters: the curve comes from CKA_EC_PARAMS, the context is set up as an EC key, and
// its group is loaded before the point is read into it. None of these failures sets err.
CK_RV CCryptoUtils::rvLoadECPubKey(std::string& /*err*/, unsigned long session, unsigned long key,
                                   void* publicKeyContext)
{
    if (publicKeyContext == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    std::vector<unsigned char> ecParams;
    CK_RV rv = rvReadAttribute(session, key, CKA_EC_PARAMS, ecParams);
    if (rv != CKR_OK) {
        return rv;
    }
    // A null result means the parameters name no curve known here.
    const mbedtls_ecp_curve_info* curve = pcGetECCurveInfoFromAttribute(ecParams);
    auto* context = static_cast<mbedtls_pk_context*>(publicKeyContext);
    if (curve == nullptr || mbedtls_pk_setup(context, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) != 0) {
        return CKR_FUNCTION_FAILED;
    }
    mbedtls_ecp_keypair* keypair = mbedtls_pk_ec(*context);
    if (mbedtls_ecp_group_load(&keypair->grp, curve->grp_id) != 0) {
        return CKR_FUNCTION_FAILED;
    }
    std::vector<unsigned char> point;
    rv = rvReadAttribute(session, key, CKA_EC_POINT, point);
    if (rv != CKR_OK) {
        return rv;
    }
    // The CKA_EC_POINT bytes are handed over unchanged; only the result of the load decides the
    // return code.
    return bLoadECPublicKeyDER(keypair, point.data(), point.size()) ? CKR_OK : CKR_FUNCTION_FAILED;
}
