// Certificate objects of the token as PEM.
#include "cryptoutils.h"

#include "FinalizeGuard.h"
#include "MbedTlsOwners.h"
#include "PemCapacity.h"

#include <mbedtls/pem.h>

#include <array>

namespace {

constexpr unsigned long CERTIFICATE_SEARCH_CAPACITY = 16;

const char PEM_HEADER[] = "-----BEGIN CERTIFICATE-----\n";
const char PEM_FOOTER[] = "-----END CERTIFICATE-----\n";

}  // namespace

CK_RV CCryptoUtils::rvExportCert(std::string& /*err*/, ManagedSession& session, unsigned char* id, unsigned long idLen,
                                 std::string& pem)
{
    logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Exporting certificate");
    if (id == nullptr && idLen != 0) {
        return CKR_ARGUMENTS_BAD;
    }

    std::array<CK_OBJECT_HANDLE, CERTIFICATE_SEARCH_CAPACITY> handles{};
    unsigned long count = handles.size();
    const CK_RV searchResult = rvFindByIDAndClass(session, CKO_CERTIFICATE, handles.data(), &count, id, idLen);
    if (searchResult != CKR_OK) {
        return searchResult;
    }
    if (count == 0) {
        logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Certificate not found");
        return CKR_OBJECT_HANDLE_INVALID;
    }

    std::vector<unsigned char> der;
    const CK_RV readResult = rvReadAttribute(session.hSession, handles[0], CKA_VALUE, der);
    if (readResult != CKR_OK) {
        return readResult;
    }
    CertificateChain certificate;
    if (der.empty() || mbedtls_x509_crt_parse_der(certificate.get(), der.data(), der.size()) != 0) {
        return CKR_FUNCTION_FAILED;
    }

    std::array<unsigned char, CERTIFICATE_PEM_CAPACITY> buffer{};
    std::size_t written = 0;
    const mbedtls_x509_crt& parsed = *certificate.get();
    if (mbedtls_pem_write_buffer(PEM_HEADER, PEM_FOOTER, parsed.raw.p, parsed.raw.len, buffer.data(), buffer.size(),
                                 &written) != 0 ||
        written == 0) {
        return CKR_FUNCTION_FAILED;
    }
    // The written length counts the terminating zero.
    pem.assign(reinterpret_cast<const char*>(buffer.data()), written - 1);
    return CKR_OK;
}

CK_RV CCryptoUtils::rvExportCert(std::string& err, unsigned long slot, const std::string& pin, unsigned char* id,
                                 unsigned long idLen, std::string& pem)
{
    // The export goes on when the library is already initialised, but finalises it only when
    // this call initialised it: finalising a library that the caller or the engine initialised
    // would end their sessions.
    const FinalizeGuard library = FinalizeGuard::initialize();
    return rvInLoggedInSession(err, slot, pin, CKF_SERIAL_SESSION | CKF_RW_SESSION,
                               [&](ManagedSession& session) { return rvExportCert(err, session, id, idLen, pem); });
}
