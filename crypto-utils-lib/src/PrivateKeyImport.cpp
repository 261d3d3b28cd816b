// RSA private keys from PEM files or texts as a private and a public key object on the token.
#include "cryptoutils.h"

#include "FinalizeGuard.h"
#include "InputFile.h"
#include "InputFileLimits.h"
#include "KeyPairCheck.h"
#include "MbedTlsOwners.h"
#include "MbedtlsMpi.h"
#include "MpiAttribute.h"
#include "ObjectIdText.h"
#include "SecretBuffer.h"
#include "vokt.h"

#include <mbedtls/rsa.h>

#include <cstring>

namespace {

// The numbers of an RSA key, zeroised by their owners.
struct RsaNumbers {
    // n. This and the seven numbers below are filled by exportNumbers and read by both fill
    // functions.
    MbedtlsMpi modulus;
    MbedtlsMpi prime1;
    MbedtlsMpi prime2;
    MbedtlsMpi privateExponent;
    MbedtlsMpi publicExponent;
    MbedtlsMpi exponent1;
    MbedtlsMpi exponent2;
    MbedtlsMpi coefficient;
};

// Takes n, p, q, d and e from the RSA context, then the CRT values d mod (p - 1), d mod (q - 1)
// and q^-1 mod p. The && skips the CRT export once the first export fails. The key must be RSA,
// which the caller checks first.
bool exportNumbers(mbedtls_pk_context* key, RsaNumbers& numbers)
{
    const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*key);
    return mbedtls_rsa_export(rsa, numbers.modulus.get(), numbers.prime1.get(), numbers.prime2.get(),
                              numbers.privateExponent.get(), numbers.publicExponent.get()) == 0 &&
           mbedtls_rsa_export_crt(rsa, numbers.exponent1.get(), numbers.exponent2.get(), numbers.coefficient.get()) ==
               0;
}

// Template order: n, d, p, q, d mod (p - 1), d mod (q - 1), q^-1 mod p, e.
bool fillPrivateNumbers(RsaNumbers& numbers, NumberAttributes& attributes)
{
    // Stops at the first add that fails, leaving the set partly filled; the caller then refuses
    // the whole import.
    return attributes.add(numbers.modulus.get(), CKA_MODULUS) &&
           attributes.add(numbers.privateExponent.get(), CKA_PRIVATE_EXPONENT) &&
           attributes.add(numbers.prime1.get(), CKA_PRIME_1) && attributes.add(numbers.prime2.get(), CKA_PRIME_2) &&
           attributes.add(numbers.exponent1.get(), CKA_EXPONENT_1) &&
           attributes.add(numbers.exponent2.get(), CKA_EXPONENT_2) &&
           attributes.add(numbers.coefficient.get(), CKA_COEFFICIENT) &&
           attributes.add(numbers.publicExponent.get(), CKA_PUBLIC_EXPONENT);
}

// A public key object needs only n and e.
bool fillPublicNumbers(RsaNumbers& numbers, NumberAttributes& attributes)
{
    return attributes.add(numbers.modulus.get(), CKA_MODULUS) &&
           attributes.add(numbers.publicExponent.get(), CKA_PUBLIC_EXPONENT);
}

}  // namespace

// Reads the file into a SecretBuffer, refusing files over MAX_KEY_FILE_SIZE, then imports it as
// PEM text. On a read failure the detail goes only to the log; the caller gets a generic message
// and CKR_FUNCTION_FAILED.
CK_RV CCryptoUtils::rvImportPrivateKey(std::string& err, const std::string& password, const std::string& pin,
                                       unsigned long slot, const std::string& label, const std::string& id,
                                       const std::string& path)
{
    // The log shows the id through objectIdText and does not write the raw id bytes.
    const std::string idText = objectIdText(reinterpret_cast<const unsigned char*>(id.data()), id.size());
    logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Importing private key from %s to id %s", path.c_str(),
                 idText.c_str());

    SecretBuffer keyText;
    std::string failure;
    if (!bReadInputFile("key file", path, MAX_KEY_FILE_SIZE, keyText, failure)) {
        logText(corvalin::LOG_LEVEL_WARNING, failure);
        err = "Failed to read key from file.";
        return CKR_FUNCTION_FAILED;
    }
    // rvImportPrivateKeyPEM measures this with strlen, so the text is taken up to its first zero
    // byte. keyText is wiped when this function returns.
    return rvImportPrivateKeyPEM(err, password, pin, slot, label, id, reinterpret_cast<const char*>(keyText.data()));
}

CK_RV CCryptoUtils::rvImportPrivateKeyPEM(std::string& err, const std::string& password, const std::string& pin,
                                          unsigned long slot, const std::string& label, const std::string& id,
                                          const char* pem)
{
    // A null text is refused before anything is parsed or logged.
    if (pem == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    // The parser takes the text with its terminating zero; the copy is wiped when it goes.
    const SecretBuffer keyText(pem, std::strlen(pem) + 1);
    PkContext key;
    // A key whose numbers do not belong together is refused as one that did not parse.
    const int parseResult = iParseCheckedPrivateKey(key.get(), keyText.data(), keyText.size(), password);
    // err first receives mbed TLS's error text for the log. It is then replaced with a generic
    // message, so the caller never sees the parser's detail.
    if (parseResult != 0) {
        errorToStr(parseResult, err);
        logText(corvalin::LOG_LEVEL_WARNING, err);
        err = "Failed to read key from file.";
        return CKR_FUNCTION_FAILED;
    }
    // The templates are RSA templates: any other key is refused before the token is touched.
    if (mbedtls_pk_get_type(key.get()) != MBEDTLS_PK_RSA) {
        err = "Only RSA private keys can be imported.";
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Private key is not an RSA key.");
        return CKR_FUNCTION_FAILED;
    }

    // Declared before both attribute sets, so it is destroyed after them.
    RsaNumbers numbers;
    NumberAttributes privateNumbers;
    NumberAttributes publicNumbers;
    // Any of the three steps failing gives the same generic error. Nothing has touched the token
    // yet.
    if (!exportNumbers(key.get(), numbers) || !fillPrivateNumbers(numbers, privateNumbers) ||
        !fillPublicNumbers(numbers, publicNumbers)) {
        err = "Failed to read key from file.";
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Private key numbers could not be prepared.");
        return CKR_FUNCTION_FAILED;
    }

    // These locals and the strings id and label are only pointed to by the templates. They must
    // stay alive until the callback below has created both objects.
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    CK_OBJECT_CLASS publicClass = CKO_PUBLIC_KEY;
    CK_KEY_TYPE keyType = CKK_RSA;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    // CK_ATTRIBUTE takes a non-const pointer; C_CreateObject only reads the template.
    auto* idBytes = const_cast<char*>(id.data());
    auto* labelBytes = const_cast<char*>(label.data());

    // The eight numbers come first, then eight identity and policy entries: 16 attributes in all.
    // The key is private, kept on the token, sensitive and not extractable.
    std::vector<CK_ATTRIBUTE> privateTemplate = privateNumbers.attributes();
    privateTemplate.insert(privateTemplate.end(), {
                                                      {CKA_ID, idBytes, id.size()},
                                                      {CKA_LABEL, labelBytes, label.size()},
                                                      {CKA_CLASS, &privateClass, sizeof privateClass},
                                                      {CKA_KEY_TYPE, &keyType, sizeof keyType},
                                                      {CKA_PRIVATE, &yes, sizeof yes},
                                                      {CKA_TOKEN, &yes, sizeof yes},
                                                      {CKA_SENSITIVE, &yes, sizeof yes},
                                                      {CKA_EXTRACTABLE, &no, sizeof no},
                                                  });
    // Two numbers plus six entries: 8 attributes. The CKA_ID and CKA_LABEL are the same as the
    // private key's.
    std::vector<CK_ATTRIBUTE> publicTemplate = publicNumbers.attributes();
    publicTemplate.insert(publicTemplate.end(), {
                                                    {CKA_ID, idBytes, id.size()},
                                                    {CKA_LABEL, labelBytes, label.size()},
                                                    {CKA_CLASS, &publicClass, sizeof publicClass},
                                                    {CKA_KEY_TYPE, &keyType, sizeof keyType},
                                                    {CKA_PRIVATE, &no, sizeof no},
                                                    {CKA_TOKEN, &yes, sizeof yes},
                                                });

    const FinalizeGuard library = FinalizeGuard::initialize();
    // Any result other than CKR_OK, CKR_CRYPTOKI_ALREADY_INITIALIZED included, is returned as it
    // is.
    if (library.initResult() != CKR_OK) {
        err = "Failed to initialize library.";
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Initialize failed %lx", library.initResult());
        return library.initResult();
    }
    // Creating token objects needs a read-write session, hence CKF_RW_SESSION.
    return rvInLoggedInSession(err, slot, pin, CKF_SERIAL_SESSION | CKF_RW_SESSION, [&](ManagedSession& session) {
        CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
        const CK_RV privateResult =
            g_ptr->C_CreateObject(session.hSession, privateTemplate.data(), privateTemplate.size(), &privateKey);
        // The private key is created first; when it fails, nothing has been left on the token.
        if (privateResult != CKR_OK) {
            err = "Failed to create private key.";
            logFormatted(corvalin::LOG_LEVEL_WARNING, "C_CreateObject failed %lx", privateResult);
            return privateResult;
        }
        CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
        const CK_RV publicResult =
            g_ptr->C_CreateObject(session.hSession, publicTemplate.data(), publicTemplate.size(), &publicKey);
        if (publicResult != CKR_OK) {
            err = "Failed to create public key.";
            logFormatted(corvalin::LOG_LEVEL_WARNING, "C_CreateObject failed %lx", publicResult);
            // No lone half of a pair stays behind.
            const CK_RV destroyResult = g_ptr->C_DestroyObject(session.hSession, privateKey);
            // A failed destroy is only logged; the caller still receives the public key's error
            // code.
            if (destroyResult != CKR_OK) {
                logFormatted(corvalin::LOG_LEVEL_WARNING, "C_DestroyObject failed %lx", destroyResult);
            }
            return publicResult;
        }
        // Neither object handle is passed back; the objects are found later by their id and label.
        return CKR_OK;
    });
}
