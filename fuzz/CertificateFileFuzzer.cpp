// A certificate file as a user imports it, or a certificate a token or a CMS message holds: PEM
// text (every certificate of the file, through load_certs) or else one DER certificate, then
// the summary the client shows of each. Whatever the bytes: the loader's answer matches what it
// hands back, and every summary text stops before a zero character.
#include "CertificateSummary.h"
#include "FuzzInput.h"
#include "OpenSslOwners.h"
#include "PemCertificates.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// An anonymous file with these bytes, closed with its owner.
class MemoryFile
{
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_descriptor(memfd_create("certificates", 0))
    {
        fuzz::check(m_descriptor >= 0 && write(m_descriptor, data, size) == static_cast<ssize_t>(size));
    }
    ~MemoryFile() { close(m_descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(m_descriptor); }

private:
    int m_descriptor;
};

void checkName(const CDN& name)
{
    for (const std::string* text : {&name.commonName, &name.country, &name.locality, &name.organization, &name.email}) {
        fuzz::check(text->find('\0') == std::string::npos);
    }
}

void checkSummary(X509* certificate)
{
    const CCertificate summary = X509CertToCCertificate(certificate);
    checkName(summary.subject);
    checkName(summary.issuer);
    const std::size_t digits = summary.serial.rfind('-', 0) == 0 ? 1 : 0;
    fuzz::check(summary.serial.find_first_not_of("0123456789ABCDEF", digits) == std::string::npos);
}

void readPem(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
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
