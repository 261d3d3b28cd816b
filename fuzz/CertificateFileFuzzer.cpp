// A certificate file as a user imports it, or a certificate a token or a CMS message holds: PEM
// text (every certificate of the file, through load_certs) or else one DER certificate, then
// the summary the client shows of each. Whatever the bytes: the loader's answer matches what it
// hands back, and every summary text stops before a zero character.
#include "CertificateSummary.h"
#include "FuzzInput.h"
#include "MemoryFile.h"
#include "OpenSslOwners.h"
#include "PemCertificates.h"
#include "SummaryChecks.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkSummary(X509* certificate)
{
    fuzz::checkSummary(X509CertToCCertificate(certificate));
}

void readPem(const std::uint8_t* data, std::size_t size)
{
    const fuzz::MemoryFile file(std::string(data, data + size));
    STACK_OF(X509)* certificates = nullptr;
    const int loaded = load_certs(nullptr, file.path().c_str(), &certificates);
    fuzz::check(loaded == (certificates != nullptr ? 1 : 0));
    if (certificates == nullptr) {
        return;
    }
    fuzz::check(sk_X509_num(certificates) > 0);
    for (int index = 0; index < sk_X509_num(certificates); ++index) {
        checkSummary(sk_X509_value(certificates, index));
    }
    sk_X509_pop_free(certificates, X509_free);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string pemStart = "-----BEGIN";
    if (size >= pemStart.size() && std::string(data, data + pemStart.size()) == pemStart) {
        readPem(data, size);
        return 0;
    }
    const unsigned char* next = data;
    const X509Ptr certificate(d2i_X509(nullptr, &next, static_cast<long>(size)));
    if (certificate) {
        checkSummary(certificate.get());
    }
    return 0;
}
