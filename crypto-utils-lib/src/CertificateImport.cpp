// Certificates from PEM or DER files or texts as public certificate objects on the token.
#include "cryptoutils.h"

#include "FinalizeGuard.h"
#include "FirstCertificate.h"
#include "InputFile.h"
#include "InputFileLimits.h"
#include "MbedTlsFileLength.h"
#include "MbedTlsOwners.h"
#include "ObjectIdText.h"
#include "SessionGuard.h"
#include "vokt.h"

#include <array>
#include <cstddef>

CK_RV CCryptoUtils::rvImportCert(std::string& err, unsigned long slot, const std::string& label, unsigned char* id,
                                 unsigned long idLen, const std::string& source, bool sourceIsFile)
{
    if (id == nullptr && idLen != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    std::vector<unsigned char> content;
    // A file that cannot be read is reported as mbed TLS's own file reader reports it.
    int parseResult = 0;
    if (sourceIsFile) {
        logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Importing certificate from %s to id %s", source.c_str(),
                     objectIdText(id, idLen).c_str());
        std::string failure;
        if (!bReadInputFile("certificate file", source, MAX_CERTIFICATE_FILE_SIZE, content, failure)) {
            logText(corvalin::LOG_LEVEL_WARNING, failure);
            parseResult = MBEDTLS_ERR_PK_FILE_IO_ERROR;
        }
    } else {
        // Room for the terminating zero below: a large text is not copied twice.
        content.reserve(source.size() + 1);
        content.assign(source.begin(), source.end());
    }
    CertificateChain chain;
    if (parseResult == 0) {
        const std::size_t size = content.size();
        content.push_back(0);
        // A text is parsed as a C string, its zero counted; a file as mbed TLS's own file reader
        // gives it, the zero counted only after PEM text.
        const std::size_t length = sourceIsFile ? mbedTlsFileLength(content.data(), size) : content.size();
        // Only the first certificate is stored: the rest of a chain is not even parsed.
        parseResult = iParseFirstCertificate(chain.get(), content.data(), length);
    }
    if (parseResult != 0) {
        errorToStr(parseResult, err);
        logText(corvalin::LOG_LEVEL_WARNING, err);
        err = "Failed to read PEM file.";
        return CKR_FUNCTION_FAILED;
    }

    const mbedtls_x509_crt& certificate = *chain.get();
    CK_OBJECT_CLASS objectClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE certificateType = CKC_X_509;
    std::array<CK_ATTRIBUTE, 8> attributes{{
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_TOKEN, &ckTrue, sizeof ckTrue},
        {CKA_PRIVATE, &ckFalse2, sizeof ckFalse2},
        {CKA_CERTIFICATE_TYPE, &certificateType, sizeof certificateType},
        {CKA_ID, id, idLen},
        {CKA_LABEL, const_cast<char*>(label.data()), label.size()},
        {CKA_SUBJECT, certificate.subject_raw.p, certificate.subject_raw.len},
        {CKA_VALUE, certificate.raw.p, certificate.raw.len},
    }};

    const FinalizeGuard library = FinalizeGuard::initialize();
    if (library.initResult() != CKR_OK) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Initialize failed %lx", library.initResult());
        err = "Failed to initialize.";
        return library.initResult();
    }
    // A certificate is a public object: no login.
    ManagedSession session{0, true};
    const CK_RV openResult =
        g_ptr->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session.hSession);
    if (openResult != CKR_OK) {
        err = "Failed to open session.";
        return openResult;
    }
    session.closed = false;
    SessionGuard closeSession(session);

    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    const CK_RV createResult = g_ptr->C_CreateObject(session.hSession, attributes.data(), attributes.size(), &object);
    if (createResult != CKR_OK) {
        err = "Failed to create object.";
    }
    return createResult;
}
