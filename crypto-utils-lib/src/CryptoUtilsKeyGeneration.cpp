// RSA, EC and AES keys generated on the token.
#include "cryptoutils.h"

#include "MbedTlsOwners.h"
#include "ModulusBits.h"
#include "PemCapacity.h"
#include "vokt.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// Key generation creates objects, and objects stored on the token need a read-write session, so
// every generating bracket below opens its session with these flags.
constexpr unsigned long READ_WRITE_SESSION = CKF_SERIAL_SESSION | CKF_RW_SESSION;

// Turns a C++ bool into the one-byte CK_BBOOL that an attribute template points at, so the
// caller's flag can be stored in a local that outlives the template.
CK_BBOOL toBBool(bool value)
{
    return value ? CK_TRUE : CK_FALSE;
}

// Attribute templates take a non-const pointer. The string's own bytes are handed over without a
// copy, so the string must stay alive and unchanged until the library call that reads the template
// returns.
void* bytesOf(const std::string& text)
{
    return const_cast<char*>(text.data());
}

// Same as bytesOf, but typed as unsigned char* for CKA_ID fields and for callers that take an id
// pointer with a separate length.
unsigned char* idBytesOf(const std::string& id)
{
    return reinterpret_cast<unsigned char*>(const_cast<char*>(id.data()));
}

}  // namespace

// Builds both RSA templates on the stack and generates the pair in one library call. The caller
// picks the token and private flags of each half and whether the private key is extractable; the
// remaining usage flags are fixed here.
CK_RV CCryptoUtils::generateRsaKeyPair(unsigned long session, const char* label, unsigned char* id, unsigned long idLen,
                                       unsigned long modulusBits, CK_BBOOL extractable, CK_BBOOL publicToken,
                                       CK_BBOOL publicPrivate, CK_BBOOL privateToken, CK_BBOOL privatePrivate,
                                       unsigned long* publicKey, unsigned long* privateKey)
{
    // A null id is accepted only with length 0, which gives an empty CKA_ID. Both handle pointers
    // are required because the library writes into them.
    if (publicKey == nullptr || privateKey == nullptr || (id == nullptr && idLen != 0)) {
        return CKR_ARGUMENTS_BAD;
    }
    *publicKey = 0;
    *privateKey = 0;

    // A null label becomes the empty string, so strlen yields 0 and CKA_LABEL is empty rather than
    // read through a null pointer.
    char* labelBytes = const_cast<char*>(label != nullptr ? label : "");
    const CK_ULONG labelLength = std::strlen(labelBytes);
    // The templates store addresses, not values, so the constant flags need named locals that live
    // until C_GenerateKeyPair returns.
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    // Copied into a CK_ULONG so that CKA_MODULUS_BITS points at a value of exactly the size given
    // in its length field.
    CK_ULONG bits = modulusBits;
    // The fixed public exponent, in the big-endian byte form that CKA_PUBLIC_EXPONENT takes.
    std::array<unsigned char, 3> exponent{0x01, 0x00, 0x01};
    // The public half may encrypt and verify but never wrap. Whether it is a token object and
    // whether it is private come from the caller.
    CK_ATTRIBUTE publicTemplate[] = {
        {CKA_LABEL, labelBytes, labelLength},
        {CKA_ID, id, idLen},
        {CKA_TOKEN, &publicToken, sizeof publicToken},
        {CKA_PRIVATE, &publicPrivate, sizeof publicPrivate},
        {CKA_ENCRYPT, &yes, sizeof yes},
        {CKA_VERIFY, &yes, sizeof yes},
        {CKA_WRAP, &no, sizeof no},
        {CKA_MODULUS_BITS, &bits, sizeof bits},
        {CKA_PUBLIC_EXPONENT, exponent.data(), exponent.size()},
    };
    // The private half is always sensitive, may decrypt and sign, and may never unwrap. Only its
    // token, private and extractable flags vary.
    CK_ATTRIBUTE privateTemplate[] = {
        {CKA_LABEL, labelBytes, labelLength},
        {CKA_ID, id, idLen},
        {CKA_TOKEN, &privateToken, sizeof privateToken},
        {CKA_PRIVATE, &privatePrivate, sizeof privatePrivate},
        {CKA_SENSITIVE, &yes, sizeof yes},
        {CKA_EXTRACTABLE, &extractable, sizeof extractable},
        {CKA_DECRYPT, &yes, sizeof yes},
        {CKA_SIGN, &yes, sizeof yes},
        {CKA_UNWRAP, &no, sizeof no},
    };
    CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    // The handles go straight into the caller's variables. They were set to 0 above, so a failed
    // call leaves 0 wherever the library wrote nothing.
    return g_ptr->C_GenerateKeyPair(session, &mechanism, publicTemplate, std::size(publicTemplate), privateTemplate,
                                    std::size(privateTemplate), publicKey, privateKey);
}

// Generates an RSA pair and then loads its public half into the caller's mbed TLS context. Only
// the private handle is returned; the public handle is used only for that load.
CK_RV CCryptoUtils::rvGenerateKeyPairCtx(unsigned long session, std::string& err, const std::string& label,
                                         unsigned char* id, unsigned long idLen, int bits, bool isPrivate,
                                         bool extractable, unsigned long& privateKey, void* publicKeyContext)
{
    // Set before any check, so every early return carries a message.
    err = "Failed to generate key pair.";
    // Without a context the new public key could not be handed back: nothing is generated.
    if (publicKeyContext == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    unsigned long publicKey = 0;
    // Both keys are token objects and the public key is never private. isPrivate applies only to
    // the private key.
    const CK_RV rv = generateRsaKeyPair(session, label.c_str(), id, idLen, modulusBitsOf(bits), toBBool(extractable),
                                        CK_TRUE, CK_FALSE, CK_TRUE, toBBool(isPrivate), &publicKey, &privateKey);
    if (rv != CKR_OK) {
        logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Failed to generate RSA key pair: %lx", rv);
        return rv;
    }
    // The message changes so that a load failure can be told apart from a generation failure; the
    // pair already generated stays on the token in that case.
    err = "Failed to load public key.";
    return rvLoadRSAPubKey(err, session, publicKey, publicKeyContext);
}

// Generates an EC pair for a curve and size that bEcParamsFor can encode. An unknown combination
// returns before the handles are reset and before the token is called.
CK_RV CCryptoUtils::rvGenerateEC(const std::string& label, const std::string& id, EECCurve curve, unsigned long bits,
                                 unsigned long session, bool publicToken, bool publicPrivate, bool privateToken,
                                 bool privatePrivate, bool extractable, unsigned long& publicKey,
                                 unsigned long& privateKey)
{
    std::vector<unsigned char> ecParams;
    if (!bEcParamsFor(curve, bits, ecParams)) {
        return CKR_GENERAL_ERROR;
    }
    publicKey = 0;
    privateKey = 0;

    // Every flag lives in a named local, because each template entry holds its address until
    // C_GenerateKeyPair returns.
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    CK_BBOOL publicOnToken = toBBool(publicToken);
    CK_BBOOL publicIsPrivate = toBBool(publicPrivate);
    CK_BBOOL privateOnToken = toBBool(privateToken);
    CK_BBOOL privateIsPrivate = toBBool(privatePrivate);
    CK_BBOOL privateExtractable = toBBool(extractable);
    CK_KEY_TYPE keyType = CKK_EC;
    // The public key is verify-only. CKA_EC_PARAMS, which names the curve, is needed only on this
    // half.
    CK_ATTRIBUTE publicTemplate[] = {
        {CKA_EC_PARAMS, ecParams.data(), ecParams.size()},
        {CKA_LABEL, bytesOf(label), label.size()},
        {CKA_ID, bytesOf(id), id.size()},
        {CKA_KEY_TYPE, &keyType, sizeof keyType},
        {CKA_VERIFY, &yes, sizeof yes},
        {CKA_ENCRYPT, &no, sizeof no},
        {CKA_WRAP, &no, sizeof no},
        {CKA_TOKEN, &publicOnToken, sizeof publicOnToken},
        {CKA_PRIVATE, &publicIsPrivate, sizeof publicIsPrivate},
    };
    // The private key is sign-only and always sensitive; its extractability follows the caller's
    // flag.
    CK_ATTRIBUTE privateTemplate[] = {
        {CKA_LABEL, bytesOf(label), label.size()},
        {CKA_ID, bytesOf(id), id.size()},
        {CKA_KEY_TYPE, &keyType, sizeof keyType},
        {CKA_SIGN, &yes, sizeof yes},
        {CKA_DECRYPT, &no, sizeof no},
        {CKA_UNWRAP, &no, sizeof no},
        {CKA_SENSITIVE, &yes, sizeof yes},
        {CKA_TOKEN, &privateOnToken, sizeof privateOnToken},
        {CKA_PRIVATE, &privateIsPrivate, sizeof privateIsPrivate},
        {CKA_EXTRACTABLE, &privateExtractable, sizeof privateExtractable},
    };
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    return g_ptr->C_GenerateKeyPair(session, &mechanism, publicTemplate, std::size(publicTemplate), privateTemplate,
                                    std::size(privateTemplate), &publicKey, &privateKey);
}

CK_RV CCryptoUtils::rvGenerateKeyPair(std::string& err, unsigned long slot, const std::string& pin,
                                      const std::string& label, const std::string& id, int bits, bool isPrivate,
                                      bool extractable, std::string& publicKeyPem)
{
    // Declared outside the bracket so the context outlives the lambda that fills it and is then
    // written out as PEM.
    PkContext publicKey;
    err = "Failed to generate key pair";
    // Library init, login and session close are handled by the bracket; the lambda only generates
    // and converts.
    return rvInSlotBracket(err, slot, pin, READ_WRITE_SESSION, [&](ManagedSession& session) {
        unsigned long privateKey = 0;
        const CK_RV rv = rvGenerateKeyPairCtx(session.hSession, err, label, idBytesOf(id), id.size(), bits, isPrivate,
                                              extractable, privateKey, publicKey.get());
        if (rv != CKR_OK) {
            return rv;
        }
        // Zero-filled, and the PEM writer ends its output with a NUL, so the assign below reads
        // exactly the PEM text.
        std::array<unsigned char, PEM_CAPACITY> pem{};
        if (mbedtls_pk_write_pubkey_pem(publicKey.get(), pem.data(), pem.size()) != 0) {
            err = "Failed to convert public key to PEM.";
            return CKR_FUNCTION_FAILED;
        }
        publicKeyPem.assign(reinterpret_cast<const char*>(pem.data()));
        // err is cleared only on the full success path; every failure leaves a message.
        err.clear();
        return CKR_OK;
    });
}

CK_RV CCryptoUtils::rvGenerateECKeyPair(std::string& err, unsigned long slot, const std::string& pin,
                                        const std::string& label, const std::string& id, EECCurve curve,
                                        unsigned long bits, bool token, bool isPrivate, bool extractable)
{
    // A curve that cannot be generated is refused before the token is touched, so no login
    // attempt is spent on it.
    std::vector<unsigned char> ecParams;
    if (!bEcParamsFor(curve, bits, ecParams)) {
        return CKR_GENERAL_ERROR;
    }
    // bEcParamsFor runs again inside rvGenerateEC, with the same arguments and therefore the same
    // result.
    return rvInSlotBracket(err, slot, pin, READ_WRITE_SESSION, [&](ManagedSession& session) {
        unsigned long publicKey = 0;
        unsigned long privateKey = 0;
        // One token flag covers both halves, and the public key is never private. The new handles
        // are discarded, so the caller learns only the result code.
        return rvGenerateEC(label, id, curve, bits, session.hSession, token, false, token, isPrivate, extractable,
                            publicKey, privateKey);
    });
}

// Generates an AES key as a token object inside a logged-in read-write session and returns its
// handle. The handle is 0 whenever the result is not CKR_OK.
CK_RV CCryptoUtils::rvGenerateKey(std::string& err, unsigned long slot, unsigned long* keyHandle,
                                  const std::string& pin, const std::string& label, const std::string& id, int bits,
                                  bool isPrivate)
{
    if (keyHandle == nullptr) {
        err = "Failed to generate key.";
        return CKR_ARGUMENTS_BAD;
    }
    *keyHandle = 0;
    CK_ULONG valueLength = 0;
    // Bits are turned into the byte length that CKA_VALUE_LEN takes: 128 gives 16 and 256 gives
    // 32. Any other size, such as 192, is refused before the token is touched.
    if (bits == 128) {
        valueLength = 16;
    } else if (bits == 256) {
        valueLength = 32;
    } else {
        err = "Failed to generate key - invalid key size.";
        return CKR_ARGUMENTS_BAD;
    }

    err = "Failed to generate key.";
    const CK_RV rv = rvInSlotBracket(err, slot, pin, READ_WRITE_SESSION, [&](ManagedSession& session) {
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL keyIsPrivate = toBBool(isPrivate);
        // The key is always a token object able to both encrypt and decrypt; only its private flag
        // comes from the caller.
        CK_ATTRIBUTE keyTemplate[] = {
            {CKA_LABEL, bytesOf(label), label.size()},
            {CKA_ID, bytesOf(id), id.size()},
            {CKA_TOKEN, &yes, sizeof yes},
            {CKA_PRIVATE, &keyIsPrivate, sizeof keyIsPrivate},
            {CKA_ENCRYPT, &yes, sizeof yes},
            {CKA_DECRYPT, &yes, sizeof yes},
            {CKA_VALUE_LEN, &valueLength, sizeof valueLength},
        };
        CK_MECHANISM mechanism{CKM_AES_KEY_GEN, nullptr, 0};
        return g_ptr->C_GenerateKey(session.hSession, &mechanism, keyTemplate, std::size(keyTemplate), keyHandle);
    });
    // On failure the handle is reset, since the library may have written one before the bracket
    // reported an error.
    if (rv == CKR_OK) {
        err.clear();
    } else {
        *keyHandle = 0;
    }
    return rv;
}
