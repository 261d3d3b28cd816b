// Certificates from PEM or DER files or texts as public certificate objects on the token.
#include "cryptoutils.h"

#include "FinalizeGuard.h"
#include "FirstCertificate.h"
#include "MbedTlsOwners.h"
#include "ObjectIdText.h"
#include "SessionGuard.h"
#include "vokt.h"

#include <array>

namespace {

int parseFirstCertificate(CertificateChain& chain, const std::string& source, bool sourceIsFile)
{
    if (sourceIsFile) {
        return iParseFirstCertificateFile(chain.get(), source);
    }
    // The parser tells PEM from DER by a terminating zero that it counts in the length.
    std::vector<unsigned char> text(source.begin(), source.end());
    text.push_back(0);
    return iParseFirstCertificate(chain.get(), text.data(), text.size());
}

}  // namespace

CK_RV CCryptoUtils::rvImportCert(std::string& err, unsigned long slot, const std::string& label, unsigned char* id,
                                 unsigned long idLen, const std::string& source, bool sourceIsFile)
{
    if (id == nullptr && idLen != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    if (sourceIsFile) {
        logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Importing certificate from %s to id %s", source.c_str(),
                     objectIdText(id, idLen).c_str());
    }
    CertificateChain chain;
    // Only the first certificate is stored: the rest of a chain is not even parsed.
    const int parseResult = parseFirstCertificate(chain, source, sourceIsFile);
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
