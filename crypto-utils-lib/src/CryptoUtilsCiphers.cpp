// RSA encryption and decryption, HMAC and HOTP with keys on the token.
#include "cryptoutils.h"

#include "HotpTruncation.h"
#include "SecretBuffer.h"
#include "vokt.h"

#include <utility>

namespace {

// Results are received into a buffer of this size.
constexpr CK_ULONG RESULT_CAPACITY = 1024;
// Needed lengths above this are not taken from the library as a size to allocate.
constexpr CK_ULONG LARGEST_REPORTED_LENGTH = 65536;

using CipherInit = CK_RV (*)(CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE);
using CipherRun = CK_RV (*)(CK_SESSION_HANDLE, unsigned char*, CK_ULONG, unsigned char*, CK_ULONG*);

// Puts a single-part result into output: the bytes on success, the needed length as output's
// size when the buffer was too small, nothing otherwise.
CK_RV takeCipherResult(CK_RV rv, SecretBuffer& buffer, CK_ULONG length, std::vector<unsigned char>& output)
{
    if (rv == CKR_OK && length > buffer.size()) {
        rv = CKR_FUNCTION_FAILED;
    }
    if (rv == CKR_OK) {
        buffer.resize(length);
        buffer.copyTo(output);
        return rv;
    }
    wipeBytes(output);
    if (rv == CKR_BUFFER_TOO_SMALL && length > buffer.size() && length <= LARGEST_REPORTED_LENGTH) {
        output.assign(length, 0);
    }
    return rv;
}

CK_RV runRsaCipher(CipherInit init, CipherRun run, unsigned long mechanismType, unsigned long session,
                   unsigned long key, const std::vector<unsigned char>& input, std::vector<unsigned char>& output)
{
    CK_RSA_PKCS_OAEP_PARAMS oaep{CKM_SHA_1, CKG_MGF1_SHA1, CKZ_DATA_SPECIFIED, nullptr, 0};
    CK_MECHANISM mechanism{mechanismType, nullptr, 0};
    if (mechanismType == CKM_RSA_PKCS_OAEP) {
        mechanism.pParameter = &oaep;
        mechanism.ulParameterLen = sizeof oaep;
    }
    const CK_RV initResult = init(session, &mechanism, key);
    if (initResult != CKR_OK) {
        return initResult;
    }

    // Decryption yields plaintext.
    SecretBuffer buffer(RESULT_CAPACITY);
    CK_ULONG length = buffer.size();
    const CK_RV rv = run(session, const_cast<unsigned char*>(input.data()), input.size(), buffer.data(), &length);
    return takeCipherResult(rv, buffer, length, output);
}

// C_SignInit and one C_SignUpdate of a MAC.
CK_RV startMac(CK_SESSION_HANDLE session, unsigned long mechanism, unsigned long key,
               const std::vector<unsigned char>& data)
{
    CK_MECHANISM macMechanism{mechanism, nullptr, 0};
    const CK_RV rv = g_ptr->C_SignInit(session, &macMechanism, key);
    if (rv != CKR_OK) {
        return rv;
    }
    return g_ptr->C_SignUpdate(session, const_cast<unsigned char*>(data.data()), data.size());
}

// C_SignFinal of a MAC into mac, which is left as it was on failure. A MAC is as secret as the
// one-time codes cut from it.
CK_RV finishMac(CK_SESSION_HANDLE session, SecretBuffer& mac)
{
    SecretBuffer buffer(RESULT_CAPACITY);
    CK_ULONG length = buffer.size();
    CK_RV rv = g_ptr->C_SignFinal(session, buffer.data(), &length);
    if (rv == CKR_OK && length > buffer.size()) {
        rv = CKR_FUNCTION_FAILED;
    }
    if (rv != CKR_OK) {
        return rv;
    }
    buffer.resize(length);
    mac = std::move(buffer);
    return CKR_OK;
}

}  // namespace

CK_RV CCryptoUtils::rvRSAEncrypt(unsigned long mechanism, unsigned long session, unsigned long key,
                                 const std::vector<unsigned char>& input, std::vector<unsigned char>& output)
{
    return runRsaCipher(g_ptr->C_EncryptInit, g_ptr->C_Encrypt, mechanism, session, key, input, output);
}

CK_RV CCryptoUtils::rvRSADecrypt(unsigned long mechanism, unsigned long session, unsigned long key,
                                 const std::vector<unsigned char>& input, std::vector<unsigned char>& output)
{
    return runRsaCipher(g_ptr->C_DecryptInit, g_ptr->C_Decrypt, mechanism, session, key, input, output);
}

CK_RV CCryptoUtils::rvHMAC(ManagedSession& session, unsigned long mechanism, unsigned long key,
                           const std::vector<unsigned char>& data, std::vector<unsigned char>& mac)
{
    const CK_RV rv = startMac(session.hSession, mechanism, key, data);
    if (rv != CKR_OK) {
        return rv;
    }
    SecretBuffer result;
    const CK_RV finalResult = finishMac(session.hSession, result);
    if (finalResult != CKR_OK) {
        wipeBytes(mac);
        return finalResult;
    }
    result.copyTo(mac);
    return CKR_OK;
}

CK_RV CCryptoUtils::rvHOTP(ManagedSession& session, unsigned long mechanism, unsigned long key, unsigned long digits,
                           unsigned long long counter, std::string& otp)
{
    std::vector<unsigned char> message(8);
    for (std::size_t index = message.size(); index-- > 0; counter >>= 8) {
        message[index] = static_cast<unsigned char>(counter & 0xFF);
    }

    CK_RV rv = startMac(session.hSession, mechanism, key, message);
    SecretBuffer mac;
    if (rv == CKR_OK) {
        rv = finishMac(session.hSession, mac);
    }
    if (rv != CKR_OK) {
        return rv;
    }
    if (digits < 1 || digits > 8) {
        return CKR_ARGUMENTS_BAD;
    }
    std::uint32_t value = 0;
    if (!bDynamicTruncate(mac.data(), mac.size(), value)) {
        return CKR_FUNCTION_FAILED;
    }
    otp = hotpDigits(value, digits);
    return CKR_OK;
}
