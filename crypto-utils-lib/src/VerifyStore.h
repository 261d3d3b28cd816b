#pragma once

#include <openssl/bio.h>
#include <openssl/x509_vfy.h>

// A certificate store as OpenSSL's tools make it: the certificates and CRLs of caFile (PEM)
// when given, else a file lookup of OpenSSL's default certificate file unless noCaFile; a
// hash-directory lookup of caPath when given, else of OpenSSL's default certificate directory
// unless noCaPath. caFile is read as bReadInputFile reads it, as a regular file of at most
// MAX_CA_FILE_SIZE bytes. Load failures are described on messages. Null on failure; the caller
// frees the store.
X509_STORE* setup_verify(BIO* messages, const char* caFile, const char* caPath, int noCaFile, int noCaPath);
