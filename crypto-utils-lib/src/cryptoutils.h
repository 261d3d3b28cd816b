#pragma once

#include "Base32.h"
#include "CCertificate.h"
#include "CertificateSummary.h"
#include "CmsVerifyCallback.h"
#include "EcCurve.h"
#include "EcdsaSignatureDer.h"
#include "ErrorText.h"
#include "FinalizeGuard.h"
#include "ILogTarget.h"
#include "KeyExtensions.h"
#include "ManagedSession.h"
#include "MpiAttribute.h"
#include "PemCertificates.h"
#include "PublicKeyDecoding.h"
#include "SecretBuffer.h"
#include "SessionGuard.h"
#include "SoftwareRsaKey.h"
#include "StdinBio.h"
#include "TokenSignCallbacks.h"
#include "TokenSignContext.h"
#include "VerifyStore.h"

#include <openssl/types.h>
#include <p11-kit/pkcs11.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// PKCS#11 client of the token. Every call goes through the loader's function list g_ptr.
// Operations named rv... return CKR_OK, the token library's own value, or one of
// CKR_GENERAL_ERROR, CKR_FUNCTION_FAILED, CKR_ARGUMENTS_BAD, CKR_DATA_INVALID and
// CKR_OBJECT_HANDLE_INVALID of their own; a std::string& err receives a short user-facing
// sentence on failure while the detail goes to the log target.
class CCryptoUtils {
public:
    CCryptoUtils();
    explicit CCryptoUtils(corvalin::ILogTarget* target);
    ~CCryptoUtils();

    CCryptoUtils(const CCryptoUtils&) = delete;
    CCryptoUtils& operator=(const CCryptoUtils&) = delete;

    // Clears the engine and seeds the process-wide random generator on first use.
    // Throws std::runtime_error("Failed to initialize rnd.") when seeding fails.
    void Init();
    void vFreeEngine();

    // Opens a session on slot (closing the holder's previous one) and logs in. An already
    // logged-in user counts as success. After a failed login the session stays open in the holder.
    CK_RV rvGetLoggedInSession(ManagedSession& session, std::string& err, unsigned long slot, const std::string& pin,
                               unsigned long userType, unsigned long flags);
    // The same with the PIN in its self-wiping owner, as it comes from the PIN dialog.
    CK_RV rvGetLoggedInSession(ManagedSession& session, std::string& err, unsigned long slot, const SecretBuffer& pin,
                               unsigned long userType, unsigned long flags);

    // Slot operation bracket: C_Initialize, a logged-in session, work on it, then the session
    // closed and C_Finalize on every exit path, exceptions included.
    CK_RV rvInSlotBracket(std::string& err, unsigned long slot, const std::string& pin, unsigned long flags,
                          const std::function<CK_RV(ManagedSession&)>& work);
    // The same bracket with a second logged-in session on the slot, opened after the first and
    // closed before it.
    CK_RV rvInSlotBracket(std::string& err, unsigned long slot, const std::string& pin, unsigned long flags,
                          unsigned long secondFlags,
                          const std::function<CK_RV(ManagedSession&, ManagedSession&)>& work);

    // Searches: *count is the capacity of handles on entry and the number found on return.
    // One C_FindObjects call: a search returns at most its capacity.
    CK_RV rvFindByLabelAndClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                                unsigned long* count, const std::string& label);
    CK_RV rvFindByIDAndClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                             unsigned long* count, const unsigned char* id, unsigned long idLen);
    CK_RV rvFindByClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                        unsigned long* count);

    // The slot of the one token present. tokenCount receives how many slots hold a token; with
    // none the result is CKR_OK and slot is untouched, with more than one CKR_BUFFER_TOO_SMALL.
    CK_RV rvFindSingleTokenSlot(unsigned long& slot, unsigned long& tokenCount);

    // Where rvSignECDSA stopped.
    enum class EcdsaFailure { None, SignInit, Sign, RawLength, Encoding };

    // CKM_ECDSA over the hash as given, the raw r || s turned into DER (SEQUENCE of r and s) in der.
    // The token must answer exactly rawLength bytes (64 for P-256). SignInit and Sign failures
    // return the library's value; a wrong length or a failed encoding CKR_FUNCTION_FAILED.
    CK_RV rvSignECDSA(ManagedSession& session, unsigned long key, const std::vector<unsigned char>& hash,
                      std::size_t rawLength, std::vector<unsigned char>& der, EcdsaFailure& failure);

    // CKM_RSA_PKCS over data as given. *signatureLen: capacity on entry, signature length on success.
    CK_RV rvSignHSM(unsigned long session, unsigned long key, const unsigned char* data, unsigned long dataLen,
                    unsigned char* signature, unsigned long* signatureLen);

    // One attribute by the two-pass read; value is untouched when the attribute is empty.
    CK_RV rvLoadObjectAttribValue(std::string& err, unsigned long session, unsigned long object,
                                  unsigned long attributeType, std::vector<unsigned char>& value);
    // CKA_LABEL as text; CKA_ID as text when printable, otherwise as lowercase hexadecimal.
    CK_RV rvLoadObjectLabelAndID(std::string& err, unsigned long session, unsigned long object, std::string& label,
                                 std::string& id);
    // CKA_KEY_TYPE as "RSA", "EC", "Generic", "DES3", "AES" or "Unknown"; logs to owner's target.
    CK_RV rvGetKeyTypeStr(CCryptoUtils& owner, std::string& err, ManagedSession& session, unsigned long object,
                          std::string& typeText);
    CK_RV rvSetID(ManagedSession& session, unsigned long object, const std::vector<unsigned char>& id);
    CK_RV rvSetLabel(ManagedSession& session, unsigned long object, const std::string& label);
    // Destroys every object of the class with this CKA_ID (at most 256); stops at the first failure.
    CK_RV rvDeleteObjects(ManagedSession& session, unsigned long objectClass, const std::vector<unsigned char>& id);

    // Key generation on a logged-in read-write session. Labels and ids go to the token as bytes,
    // without terminator.
    CK_RV generateRsaKeyPair(unsigned long session, const char* label, unsigned char* id, unsigned long idLen,
                             unsigned long modulusBits, CK_BBOOL extractable, CK_BBOOL publicToken,
                             CK_BBOOL publicPrivate, CK_BBOOL privateToken, CK_BBOOL privatePrivate,
                             unsigned long* publicKey, unsigned long* privateKey);
    // RSA pair (public key on the token and public, private key on the token); the new public key
    // is loaded into publicKeyContext (an initialised, not set-up mbedtls_pk_context).
    CK_RV rvGenerateKeyPairCtx(unsigned long session, std::string& err, const std::string& label, unsigned char* id,
                               unsigned long idLen, int bits, bool isPrivate, bool extractable,
                               unsigned long& privateKey, void* publicKeyContext);
    // CKR_GENERAL_ERROR for a curve and size that are not supported, before any token call.
    CK_RV rvGenerateEC(const std::string& label, const std::string& id, EECCurve curve, unsigned long bits,
                       unsigned long session, bool publicToken, bool publicPrivate, bool privateToken,
                       bool privatePrivate, bool extractable, unsigned long& publicKey, unsigned long& privateKey);

    // Key generation with a logged-in read-write session of its own (slot bracket).
    CK_RV rvGenerateKeyPair(std::string& err, unsigned long slot, const std::string& pin, const std::string& label,
                            const std::string& id, int bits, bool isPrivate, bool extractable,
                            std::string& publicKeyPem);
    CK_RV rvGenerateECKeyPair(std::string& err, unsigned long slot, const std::string& pin, const std::string& label,
                              const std::string& id, EECCurve curve, unsigned long bits, bool token, bool isPrivate,
                              bool extractable);
    // AES key of 128 or 256 bits; *keyHandle is 0 when nothing was made.
    CK_RV rvGenerateKey(std::string& err, unsigned long slot, unsigned long* keyHandle, const std::string& pin,
                        const std::string& label, const std::string& id, int bits, bool isPrivate);

    // Public key objects into an initialised, not set-up mbedtls_pk_context (the caller frees it).
    CK_RV rvLoadPubKey(std::string& err, unsigned long session, unsigned long key, void* publicKeyContext);
    CK_RV rvLoadRSAPubKey(std::string& err, unsigned long session, unsigned long key, void* publicKeyContext);
    CK_RV rvLoadECPubKey(std::string& err, unsigned long session, unsigned long key, void* publicKeyContext);
    // Raw CKA_MODULUS and CKA_PUBLIC_EXPONENT of an RSA public key, as long as the token reports them.
    CK_RV rvLoadPubKey(std::string& err, unsigned long session, unsigned long key, std::vector<unsigned char>& modulus,
                       std::vector<unsigned char>& exponent);

    // Software CSRs (SHA-256). bGenerateCSR makes a new RSA-2048 key and returns it as PKCS#1 PEM.
    bool bGenerateCSR(const std::string& subject, std::string& csrPem, std::string& keyPem);
    bool bGenerateCSRFromPEMKey(const std::string& subject, std::string& csrPem, const std::string& keyPem,
                                const std::string& password);
    // Sets the subject on a CSR writer (mbedtls_x509write_csr) whose key and digest are set and
    // writes its PEM; 0 or the mbed TLS code. A subject that is not UTF-8 or holds a zero byte
    // is refused with MBEDTLS_ERR_X509_INVALID_NAME.
    int iWriteCSR(void* csrWriter, const std::string& subject, std::string& csrPem);

    // Token CSRs: the public key of publicKeyContext, signed on the token with privateKey. The
    // context is left exactly as it was given; 0 or the mbed TLS code.
    int iSignCSRHSM(ManagedSession& session, void* publicKeyContext, unsigned long privateKey,
                    const std::string& subject, std::string& csrPem, TKeyExtensions extensions);
    // A new RSA pair on the token and its CSR. A pair that cannot be used is destroyed again.
    CK_RV rvGenerateCSRHSM(unsigned long slot, int bits, const std::string& subject, const std::string& label,
                           unsigned char* id, unsigned long idLen, const std::string& pin, std::string& err,
                           std::string& csrPem);
    // A CSR for the pair whose private and public key objects carry this CKA_ID.
    CK_RV rvGenerateCSRHSMWithExistingKey(unsigned long slot, const std::string& subject, unsigned char* id,
                                          unsigned long idLen, const std::string& pin, std::string& err,
                                          std::string& csrPem, TKeyExtensions extensions);

    // Single-part RSA encryption and decryption; CKM_RSA_PKCS_OAEP uses SHA-1, MGF1-SHA1 and
    // an empty label. output holds the result on CKR_OK; on CKR_BUFFER_TOO_SMALL its size is the
    // length the token needs; on other failures after the Init call it is empty.
    CK_RV rvRSAEncrypt(unsigned long mechanism, unsigned long session, unsigned long key,
                       const std::vector<unsigned char>& input, std::vector<unsigned char>& output);
    CK_RV rvRSADecrypt(unsigned long mechanism, unsigned long session, unsigned long key,
                       const std::vector<unsigned char>& input, std::vector<unsigned char>& output);

    // MAC by C_SignInit, one C_SignUpdate and C_SignFinal.
    CK_RV rvHMAC(ManagedSession& session, unsigned long mechanism, unsigned long key,
                 const std::vector<unsigned char>& data, std::vector<unsigned char>& mac);
    // RFC 4226 HOTP of counter as exactly `digits` (1 to 8) decimal characters.
    CK_RV rvHOTP(ManagedSession& session, unsigned long mechanism, unsigned long key, unsigned long digits,
                 unsigned long long counter, std::string& otp);

    // Certificates and keys between files or texts and the token.
    // The certificate object with this CKA_ID as PEM; 0x82 when there is none.
    CK_RV rvExportCert(std::string& err, ManagedSession& session, unsigned char* id, unsigned long idLen,
                       std::string& pem);
    // The same in a logged-in read-write session of its own. The library is finalised afterwards
    // only when this call initialised it.
    CK_RV rvExportCert(std::string& err, unsigned long slot, const std::string& pin, unsigned char* id,
                       unsigned long idLen, std::string& pem);
    // A public certificate object from a PEM or DER file (sourceIsFile) or text; no login needed.
    CK_RV rvImportCert(std::string& err, unsigned long slot, const std::string& label, unsigned char* id,
                       unsigned long idLen, const std::string& source, bool sourceIsFile);
    // An RSA private key from a PEM file or text (decrypted with password when encrypted) as a
    // private and a public key object with the same id and label; never one half alone.
    CK_RV rvImportPrivateKey(std::string& err, const std::string& password, const std::string& pin, unsigned long slot,
                             const std::string& label, const std::string& id, const std::string& path);
    CK_RV rvImportPrivateKeyPEM(std::string& err, const std::string& password, const std::string& pin,
                                unsigned long slot, const std::string& label, const std::string& id, const char* pem);
    // A secret key object from raw key bytes (wiped afterwards) on the caller's session.
    CK_RV rvImportKey(ManagedSession& session, const std::string& label, const std::string& id,
                      std::vector<unsigned char> value, unsigned long keyType, bool isPrivate,
                      unsigned long* keyHandle);

    // CMS through the OpenSSL PKCS#11 engine. pLoadEngine loads the engine at enginePath over
    // the token module at modulePath into `engine`; null on failure.
    ENGINE* pLoadEngine(const std::string& enginePath, const std::string& modulePath);
    // Signs the file with the key and certificate of this id on the token in slot and writes
    // the CMS as DER; the output file appears only when signing succeeded. Releases the engine
    // when done, so the module does not stay logged in: load it again for the next signature.
    CK_RV rvCMSSign(std::string& err, const std::string& pin, unsigned long slot, unsigned char* id,
                    unsigned long idLen, const std::string& inputPath, const std::string& outputPath, bool binary,
                    bool detached, bool text);
    // Verifies a DER or S/MIME CMS against the CA certificates of caFile alone; signers receives a
    // summary of every signer certificate, also when verification fails.
    CK_RV rvCMSVerify(std::string& err, const std::string& caFile, const std::string& signatureFile,
                      const std::string& dataFile, std::vector<CCertificate>& signers, bool binary,
                      bool acceptSelfSigned);

    struct EngineRelease {
        void operator()(ENGINE* engine) const noexcept;
    };

    // CK_BBOOL constants for attribute templates that must point at values living as long as
    // the object.
    CK_BBOOL ckTrue = CK_TRUE;
    CK_BBOOL ckFalse = CK_FALSE;
    CK_BBOOL ckTrue2 = CK_TRUE;
    CK_BBOOL ckFalse2 = CK_FALSE;
    corvalin::ILogTarget* logTarget = nullptr;  // not owned; null drops every record
    std::unique_ptr<ENGINE, EngineRelease> engine;

private:
    // A logged-in session on the slot for the work, closed on every exit path; the library must
    // be initialised already.
    CK_RV rvInLoggedInSession(std::string& err, unsigned long slot, const std::string& pin, unsigned long flags,
                              const std::function<CK_RV(ManagedSession&)>& work);

    // A printf-formatted record to logTarget; the compiler checks the arguments against the format.
    void logFormatted(corvalin::LogLevel level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    // A finished text, never read as a format.
    void logText(corvalin::LogLevel level, const std::string& text) const
    {
        if (logTarget != nullptr) {
            logTarget->log(level, text);
        }
    }

    CK_RV rvOpenSessionAndLogin(ManagedSession& session, std::string& err, unsigned long slot, const unsigned char* pin,
                                std::size_t pinLength, unsigned long userType, unsigned long flags);
    CK_RV rvFindObjects(ManagedSession& session, CK_ATTRIBUTE* attributes, unsigned long attributeCount,
                        unsigned long* handles, unsigned long* count);
    // The two passes of an attribute read. The first gives every attribute's length and fails
    // when one is unavailable; the second fills the buffers the attributes point at and fails
    // when `fits` finds that the library reported more than a buffer holds.
    CK_RV rvAttributeLengths(unsigned long session, unsigned long object, CK_ATTRIBUTE* attributes,
                             unsigned long count) const;
    CK_RV rvAttributeValues(unsigned long session, unsigned long object, CK_ATTRIBUTE* attributes, unsigned long count,
                            const std::function<bool()>& fits) const;
    CK_RV rvReadAttribute(unsigned long session, unsigned long object, unsigned long attributeType,
                          std::vector<unsigned char>& value) const;
    // CKA_MODULUS and CKA_PUBLIC_EXPONENT by one two-pass read, at the lengths of the second pass.
    CK_RV rvReadModulusAndExponent(unsigned long session, unsigned long key, std::vector<unsigned char>& modulus,
                                   std::vector<unsigned char>& exponent) const;
};
