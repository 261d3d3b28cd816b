// Certificate requests signed with a key held in memory, and the CSR writing they share with
// token CSRs.
#include "cryptoutils.h"

#include "KeyPairCheck.h"
#include "MbedTlsOwners.h"
#include "PemCapacity.h"
#include "SecretBuffer.h"
#include "SharedRandom.h"
#include "Utf8Validity.h"

#include <mbedtls/x509_csr.h>

#include <array>
#include <cstring>

namespace {

constexpr unsigned int SOFTWARE_KEY_BITS = 2048;
constexpr int SOFTWARE_KEY_EXPONENT = 65537;
// bGenerateCSR reports a failed key generation with this code.
constexpr int KEY_GENERATION_FAILED = 1;

int writeCsrFor(CCryptoUtils& crypto, mbedtls_pk_context* key, const std::string& subject, std::string& csrPem)
{
    CsrWriter csr;
    mbedtls_x509write_csr_set_md_alg(csr.get(), MBEDTLS_MD_SHA256);
    mbedtls_x509write_csr_set_key(csr.get(), key);
    return crypto.iWriteCSR(csr.get(), subject, csrPem);
}

// The private key as PKCS#1 PEM; the buffer that held it is wiped when it goes.
int writePrivateKeyPem(mbedtls_pk_context* key, std::string& keyPem)
{
    SecretBuffer pem(PEM_CAPACITY);
    const int rc = mbedtls_pk_write_key_pem(key, pem.data(), pem.size());
    if (rc == 0) {
        keyPem.assign(reinterpret_cast<const char*>(pem.data()));
    }
    return rc;
}

}  // namespace

int CCryptoUtils::iWriteCSR(void* csrWriter, const std::string& subject, std::string& csrPem)
{
    if (csrWriter == nullptr) {
        return MBEDTLS_ERR_X509_BAD_INPUT_DATA;
    }
    auto* csr = static_cast<mbedtls_x509write_csr*>(csrWriter);
    // mbed TLS writes the subject's bytes as they come, and no reader accepts a request whose
    // name is not UTF-8. It reads the subject as a C string: a zero byte would end it there, and
    // the request would name less than was asked for.
    const bool writable = isUtf8(subject) && subject.find('\0') == std::string::npos;
    int rc = writable ? mbedtls_x509write_csr_set_subject_name(csr, subject.c_str()) : MBEDTLS_ERR_X509_INVALID_NAME;
    if (rc != 0) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to set csr subject name: %d", rc);
        return rc;
    }
    std::array<unsigned char, PEM_CAPACITY> pem{};
    rc = mbedtls_x509write_csr_pem(csr, pem.data(), pem.size(), iSharedRandomBytes, nullptr);
    if (rc != 0) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to write csr: %d", rc);
        return rc;
    }
    csrPem.assign(reinterpret_cast<const char*>(pem.data()));
    return 0;
}

bool CCryptoUtils::bGenerateCSR(const std::string& subject, std::string& csrPem, std::string& keyPem)
{
    csrPem.clear();
    // An earlier key text in the caller's string goes before anything else happens.
    wipeString(keyPem);

    PkContext key;
    int rc = bGenerateRSAKeyPairSoft(key.get(), SOFTWARE_KEY_BITS, SOFTWARE_KEY_EXPONENT) ? 0 : KEY_GENERATION_FAILED;
    if (rc == 0) {
        rc = writeCsrFor(*this, key.get(), subject, csrPem);
    }
    if (rc == 0) {
        rc = writePrivateKeyPem(key.get(), keyPem);
    }
    if (rc != 0) {
        std::string text;
        errorToStr(rc, text);
        logText(corvalin::LOG_LEVEL_WARNING, text);
        return false;
    }
    return true;
}

bool CCryptoUtils::bGenerateCSRFromPEMKey(const std::string& subject, std::string& csrPem, const std::string& keyPem,
                                          const std::string& password)
{
    // mbed TLS reads a PEM text only with its terminating zero counted in the length.
    SecretBuffer keyText(keyPem.size() + 1);
    std::memcpy(keyText.data(), keyPem.data(), keyPem.size());

    // Checked as a pair: a key whose public half is not its own would sign a request that does
    // not verify.
    PkContext key;
    if (iParseCheckedPrivateKey(key.get(), keyText.data(), keyText.size(), password) != 0) {
        return false;
    }
    return writeCsrFor(*this, key.get(), subject, csrPem) == 0;
}
