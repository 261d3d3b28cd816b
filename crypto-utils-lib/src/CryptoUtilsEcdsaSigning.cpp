// ECDSA signing of a hash on the token, returned as DER.
#include "cryptoutils.h"

#include "EcdsaSignatureDer.h"
#include "MbedtlsMpi.h"
#include "vokt.h"

namespace {

// Output capacity offered to the token for the raw signature.
constexpr CK_ULONG SIGNATURE_CAPACITY = 4096;

}  // namespace

CK_RV CCryptoUtils::rvSignECDSA(ManagedSession& session, unsigned long key, const std::vector<unsigned char>& hash,
                                std::size_t rawLength, std::vector<unsigned char>& der, EcdsaFailure& failure)
{
    failure = EcdsaFailure::None;
    der.resize(SIGNATURE_CAPACITY);
    CK_MECHANISM mechanism{CKM_ECDSA, nullptr, 0};
    CK_RV rv = g_ptr->C_SignInit(session.hSession, &mechanism, key);
    if (rv != CKR_OK) {
        failure = EcdsaFailure::SignInit;
        return rv;
    }
    CK_ULONG length = SIGNATURE_CAPACITY;
    rv = g_ptr->C_Sign(session.hSession, const_cast<unsigned char*>(hash.data()), hash.size(), der.data(), &length);
    if (rv != CKR_OK) {
        failure = EcdsaFailure::Sign;
        return rv;
    }
    // r and s of equal length, nothing else: a token that already answers in DER is refused.
    if (length != rawLength || rawLength % 2 != 0) {
        failure = EcdsaFailure::RawLength;
        return CKR_FUNCTION_FAILED;
    }

    const std::size_t half = rawLength / 2;
    MbedtlsMpi r;
    MbedtlsMpi s;
    std::size_t derLength = der.size();
    if (mbedtls_mpi_read_binary(r.get(), der.data(), half) != 0 ||
        mbedtls_mpi_read_binary(s.get(), der.data() + half, half) != 0 ||
        ecdsa_signature_to_asn1(r.get(), s.get(), der.data(), &derLength) != 0) {
        failure = EcdsaFailure::Encoding;
        return CKR_FUNCTION_FAILED;
    }
    der.resize(derLength);
    return CKR_OK;
}
