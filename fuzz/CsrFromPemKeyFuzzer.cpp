// A certificate request for a private key file that the user names, with a subject and a
// password. Whatever the bytes: a request reported as made is one that OpenSSL reads and whose
// self-signature verifies with the public key it carries, for a subject that no zero byte cut
// short; a refused one leaves the caller's request text alone. A key whose key derivation asks
// for more work than the bound is refused before any key derivation runs.
//
// Input: the subject line, the password line, then the key text.
#include "FuzzInput.h"
#include "OpenSslOwners.h"
#include "SilentLogTarget.h"
#include "cryptoutils.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct X509ReqFree {
    void operator()(X509_REQ* request) const noexcept { X509_REQ_free(request); }
};
using X509ReqPtr = std::unique_ptr<X509_REQ, X509ReqFree>;

bool verifiesItself(const std::string& csrPem)
{
    const BioPtr text(BIO_new_mem_buf(csrPem.data(), static_cast<int>(csrPem.size())));
    const X509ReqPtr request(PEM_read_bio_X509_REQ(text.get(), nullptr, nullptr, nullptr));
    return request && X509_REQ_verify(request.get(), X509_REQ_get0_pubkey(request.get())) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string subject = input.line();
    const std::string password = input.line();
    const std::string keyPem = input.rest();

    fuzz::SilentLogTarget log;
    CCryptoUtils crypto(&log);
    const std::string untouched = "no request";
    std::string csrPem = untouched;
    if (crypto.bGenerateCSRFromPEMKey(subject, csrPem, keyPem, password)) {
        fuzz::check(subject.find('\0') == std::string::npos);
        fuzz::check(verifiesItself(csrPem));
    } else {
        fuzz::check(csrPem == untouched);
    }
    return 0;
}
