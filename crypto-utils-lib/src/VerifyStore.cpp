#include "VerifyStore.h"

#include "InputFileLimits.h"
#include "MemoryBio.h"
#include "OpenSslOwners.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <string>
#include <vector>

namespace {

// Every certificate and CRL of a PEM file into the store, as OpenSSL's file lookup loads a PEM
// file, but from bytes read through one checked descriptor: that lookup opens the path by name,
// and would wait forever on a FIFO or read a device without end. False when the file cannot be
// read (failure says why) or holds neither (OpenSSL's error queue says why).
bool addPemFile(X509_STORE* store, const char* caFile, std::string& failure)
{
    std::vector<unsigned char> content;
    const BioPtr input = readFileIntoMemoryBio("CA file", caFile, MAX_CA_FILE_SIZE, content, failure);
    if (!input) {
        return false;
    }
    // The file lookup's empty passphrase.
    const X509InfoStackPtr items(PEM_X509_INFO_read_bio(input.get(), nullptr, nullptr, const_cast<char*>("")));
    if (!items) {
        return false;
    }
    int count = 0;
    for (int index = 0; index < sk_X509_INFO_num(items.get()); ++index) {
        const X509_INFO* item = sk_X509_INFO_value(items.get(), index);
        if (item->x509 != nullptr) {
            if (X509_STORE_add_cert(store, item->x509) != 1) {
                return false;
            }
            ++count;
        }
        if (item->crl != nullptr) {
            if (X509_STORE_add_crl(store, item->crl) != 1) {
                return false;
            }
            ++count;
        }
    }
    if (count == 0) {
        ERR_raise(ERR_LIB_X509, X509_R_NO_CERTIFICATE_OR_CRL_FOUND);
    }
    return count > 0;
}

}  // namespace

X509_STORE* setup_verify(BIO* messages, const char* caFile, const char* caPath, int noCaFile, int noCaPath)
{
    X509StorePtr store(X509_STORE_new());
    if (!store) {
        return nullptr;
    }

    if (caFile != nullptr) {
        std::string failure;
        if (!addPemFile(store.get(), caFile, failure)) {
            if (messages != nullptr) {
                BIO_printf(messages, "Error loading file %s\n", caFile);
                if (!failure.empty()) {
                    BIO_printf(messages, "%s\n", failure.c_str());
                }
            }
            return nullptr;
        }
    } else if (noCaFile == 0) {
        X509_LOOKUP* lookup = X509_STORE_add_lookup(store.get(), X509_LOOKUP_file());
        if (lookup == nullptr) {
            return nullptr;
        }
        X509_LOOKUP_load_file(lookup, nullptr, X509_FILETYPE_DEFAULT);
    }

    if (caPath == nullptr && noCaPath != 0) {
        ERR_clear_error();
        return store.release();
    }

    X509_LOOKUP* lookup = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir());
    if (lookup == nullptr) {
        return nullptr;
    }
    if (caPath != nullptr) {
        if (X509_LOOKUP_add_dir(lookup, caPath, X509_FILETYPE_PEM) <= 0) {
            if (messages != nullptr) {
                BIO_printf(messages, "Error loading directory %s\n", caPath);
            }
            return nullptr;
        }
    } else {
        X509_LOOKUP_add_dir(lookup, nullptr, X509_FILETYPE_DEFAULT);
    }
    ERR_clear_error();
    return store.release();
}
