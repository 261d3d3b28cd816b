#include "VerifyStore.h"

#include "OpenSslOwners.h"

#include <openssl/err.h>

X509_STORE* setup_verify(BIO* messages, const char* caFile, const char* caPath, int noCaFile, int noCaPath)
{
    X509StorePtr store(X509_STORE_new());
    if (!store) {
        return nullptr;
    }

    if (caFile != nullptr || noCaFile == 0) {
        X509_LOOKUP* lookup = X509_STORE_add_lookup(store.get(), X509_LOOKUP_file());
        if (lookup == nullptr) {
            return nullptr;
        }
        if (caFile != nullptr) {
            if (X509_LOOKUP_load_file(lookup, caFile, X509_FILETYPE_PEM) <= 0) {
                if (messages != nullptr) {
                    BIO_printf(messages, "Error loading file %s\n", caFile);
                }
                return nullptr;
            }
        } else {
            X509_LOOKUP_load_file(lookup, nullptr, X509_FILETYPE_DEFAULT);
        }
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
