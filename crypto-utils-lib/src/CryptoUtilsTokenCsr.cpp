// Certificate requests for key pairs on the token, signed by the token.
#include "cryptoutils.h"

#include "GeneratedKeyPairGuard.h"
#include "MbedTlsOwners.h"
#include "ModulusBits.h"
#include "TokenSigningScope.h"

#include <mbedtls/x509_csr.h>

#include <array>

namespace {

// A session for signing only, since no object is created in it.
constexpr unsigned long READ_ONLY_SESSION = CKF_SERIAL_SESSION;
// Key generation creates objects on the token, so it needs a read-write session.
constexpr unsigned long READ_WRITE_SESSION = CKF_SERIAL_SESSION | CKF_RW_SESSION;
// The search gets room for this many handles of each class, but only the first handle found is
// used below.
constexpr unsigned long KEY_SEARCH_CAPACITY = 16;

}  // namespace

// The request is signed through signer, which names the token private key and the session. set_key
// is called only once the signing scope reports it is active; otherwise nothing is written and bad
// input data is returned.
int CCryptoUtils::iSignCSRHSM(ManagedSession& session, void* publicKeyContext, unsigned long privateKey,
                              const std::string& subject, std::string& csrPem, TKeyExtensions extensions)
{
    if (publicKeyContext == nullptr) {
        return MBEDTLS_ERR_PK_BAD_INPUT_DATA;
    }
    auto& key = *static_cast<mbedtls_pk_context*>(publicKeyContext);
    CsrWriter csr;
    mbedtls_x509write_csr_set_md_alg(csr.get(), MBEDTLS_MD_SHA256);

    const TokenSignContext signer{privateKey, session.hSession, this};
    const TokenSigningScope signOnToken(key, signer);
    if (!signOnToken.active()) {
        return MBEDTLS_ERR_PK_BAD_INPUT_DATA;
    }
    mbedtls_x509write_csr_set_key(csr.get(), &key);
    // When keyUsageOf gives 0, the request carries no key usage extension.
    const unsigned char keyUsage = keyUsageOf(extensions);
    if (keyUsage != 0) {
        const int rc = mbedtls_x509write_csr_set_key_usage(csr.get(), keyUsage);
        if (rc != 0) {
            return rc;
        }
    }
    // The subject check and the PEM writing are shared with requests for software keys.
    return iWriteCSR(csr.get(), subject, csrPem);
}

// rvInSlotBracket hands the lambda two sessions: a read-write one for generating the pair and a
// read-only one for signing. csrPem is cleared first, so a failure never leaves an older request
// in it.
CK_RV CCryptoUtils::rvGenerateCSRHSM(unsigned long slot, int bits, const std::string& subject, const std::string& label,
                                     unsigned char* id, unsigned long idLen, const std::string& pin, std::string& err,
                                     std::string& csrPem)
{
    csrPem.clear();
    return rvInSlotBracket(
        err, slot, pin, READ_WRITE_SESSION, READ_ONLY_SESSION,
        [&](ManagedSession& generating, ManagedSession& signing) {
            // err is set before each step, so whichever step fails leaves the sentence of that
            // step for the caller. rvLoadRSAPubKey also receives err.
            err = "Failed to generate key pair.";
            unsigned long publicKey = 0;
            unsigned long privateKey = 0;
            CK_RV rv = generateRsaKeyPair(generating.hSession, label.c_str(), id, idLen, modulusBitsOf(bits), CK_FALSE,
                                          CK_TRUE, CK_FALSE, CK_TRUE, CK_TRUE, &publicKey, &privateKey);
            if (rv != CKR_OK) {
                logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Failed to generate RSA key pair: %lx", rv);
                return rv;
            }
            // From here, any return before keep() destroys both new objects. For example, a
            // subject that is not UTF-8 makes iSignCSRHSM fail, and the pair is removed from the
            // token.
            GeneratedKeyPairGuard destroyUnusedPair(generating.hSession, publicKey, privateKey, logTarget);

            err = "Failed to load public key.";
            PkContext context;
            rv = rvLoadRSAPubKey(err, generating.hSession, publicKey, context.get());
            if (rv != CKR_OK) {
                return rv;
            }
            if (iSignCSRHSM(signing, context.get(), privateKey, subject, csrPem, 0) != 0) {
                err = "Failed to sign the CSR.";
                return CKR_FUNCTION_FAILED;
            }
            // The pair is kept only once a signed request exists.
            destroyUnusedPair.keep();
            // The texts above were set for a failure that did not happen.
            err.clear();
            return CKR_OK;
        });
}

// Both a private and a public key object with the given ID must exist. The first handle of each
// class is used.
CK_RV CCryptoUtils::rvGenerateCSRHSMWithExistingKey(unsigned long slot, const std::string& subject, unsigned char* id,
                                                    unsigned long idLen, const std::string& pin, std::string& err,
                                                    std::string& csrPem, TKeyExtensions extensions)
{
    csrPem.clear();
    return rvInSlotBracket(err, slot, pin, READ_ONLY_SESSION, [&](ManagedSession& session) {
        std::array<unsigned long, KEY_SEARCH_CAPACITY> privateKeys{};
        // On entry the count is the capacity of the array, and on return it is the number of
        // handles found.
        unsigned long privateCount = privateKeys.size();
        CK_RV rv = rvFindByIDAndClass(session, CKO_PRIVATE_KEY, privateKeys.data(), &privateCount, id, idLen);
        if (rv != CKR_OK) {
            return rv;
        }
        if (privateCount == 0) {
            err = "No private key found with the supplied ID.";
            return CKR_FUNCTION_FAILED;
        }
        std::array<unsigned long, KEY_SEARCH_CAPACITY> publicKeys{};
        unsigned long publicCount = publicKeys.size();
        rv = rvFindByIDAndClass(session, CKO_PUBLIC_KEY, publicKeys.data(), &publicCount, id, idLen);
        if (rv != CKR_OK) {
            return rv;
        }
        if (publicCount == 0) {
            err = "No public key found with the supplied ID.";
            return CKR_FUNCTION_FAILED;
        }

        // The EC loader gives no text of its own: the caller still gets a sentence on failure.
        err = "Failed to load public key.";
        PkContext context;
        rv = rvLoadPubKey(err, session.hSession, publicKeys[0], context.get());
        if (rv != CKR_OK) {
            return rv;
        }
        // The mbed TLS text of the code is logged, and the caller gets the general sentence
        // instead.
        const int code = iSignCSRHSM(session, context.get(), privateKeys[0], subject, csrPem, extensions);
        if (code != 0) {
            errorToStr(code, err);
            logText(corvalin::LOG_LEVEL_WARNING, err);
            err = "Failed to sign the CSR.";
            return CKR_FUNCTION_FAILED;
        }
        err.clear();
        return CKR_OK;
    });
}
