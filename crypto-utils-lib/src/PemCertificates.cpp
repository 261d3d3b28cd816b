#include "PemCertificates.h"

#include "InputFileLimits.h"
#include "MemoryBio.h"
#include "OpenSslOwners.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <string>
#include <vector>

namespace {

void reportFailure(BIO* messages, const char* what)
{
    if (messages != nullptr) {
        BIO_printf(messages, "unable to load %s\n", what);
        ERR_print_errors(messages);
    }
}

// Moves the certificates of the items onto the stack; false when a push fails.
bool takeCertificates(STACK_OF(X509_INFO) * items, STACK_OF(X509) * certificates)
{
    for (int index = 0; index < sk_X509_INFO_num(items); ++index) {
        X509_INFO* item = sk_X509_INFO_value(items, index);
        if (item->x509 == nullptr) {
            continue;
        }
        if (sk_X509_push(certificates, item->x509) <= 0) {
            return false;
        }
        item->x509 = nullptr;
    }
    return true;
}

}  // namespace

int load_certs(BIO* messages, const char* file, STACK_OF(X509) * *certificates)
{
    if (file == nullptr) {
        return 0;
    }
    // Read through one checked descriptor, not opened by name in OpenSSL: a FIFO or a device
    // would never end.
    std::vector<unsigned char> content;
    std::string failure;
    const BioPtr input = readFileIntoMemoryBio("certificate file", file, MAX_CA_FILE_SIZE, content, failure);
    if (!input) {
        return 0;
    }
    const X509InfoStackPtr items(PEM_X509_INFO_read_bio(input.get(), nullptr, nullptr, nullptr));
    if (certificates == nullptr) {
        reportFailure(messages, "CRLs");
        return 0;
    }
    if (*certificates == nullptr) {
        *certificates = sk_X509_new_null();
    }
    if (items && *certificates != nullptr && takeCertificates(items.get(), *certificates) &&
        sk_X509_num(*certificates) > 0) {
        return 1;
    }
    sk_X509_pop_free(*certificates, X509_free);
    *certificates = nullptr;
    reportFailure(messages, "certificates");
    return 0;
}
