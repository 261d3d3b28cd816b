#pragma once

#include "OpenSslDeleter.h"

#include <string>
#include <vector>

// Keys and certificates made at test time with OpenSSL, and the files they travel in.

vantorel::testing::OpenSslPtr<EVP_PKEY> makeRsaKey(int bits = 2048);
vantorel::testing::OpenSslPtr<EVP_PKEY> makeEcKey();

struct NameEntry {
    int nid;
    std::string value;  // UTF-8
    int stringType;     // V_ASN1_UTF8STRING, V_ASN1_BMPSTRING, ...
};

struct CertificateRequest {
    std::vector<NameEntry> subject;
    long serial = 1;
    bool isCa = false;
};

// Name with one UTF-8 commonName.
std::vector<NameEntry> commonNameOnly(const std::string& commonName);

// A certificate for subjectKey, signed by issuerKey under issuer's name, or self-signed when
// issuer is null. Valid from an hour ago for a day.
vantorel::testing::OpenSslPtr<X509> issueCertificate(const CertificateRequest& request, EVP_PKEY* subjectKey,
                                                     X509* issuer, EVP_PKEY* issuerKey);

std::string certificatePem(X509* certificate);
std::string certificateDer(X509* certificate);
// Traditional PEM ("BEGIN RSA PRIVATE KEY"), encrypted with AES-256-CBC when a password is given.
std::string traditionalPrivateKeyPem(EVP_PKEY* key, const std::string& password = std::string());
// PKCS#8 PEM, encrypted with 3DES when a password is given: the one cipher of encrypted PKCS#8
// that mbed TLS 2.28 reads (it does not read OpenSSL 3's AES default).
std::string pkcs8PrivateKeyPem(EVP_PKEY* key, const std::string& password = std::string());
std::string publicKeyPem(EVP_PKEY* key);

// The two encryptions of PKCS#8 keys that mbed TLS 2.28 reads, with 3DES: PBES2 (PBKDF2) and
// PKCS#12 PBE.
enum class Pkcs8Encryption { Pbes2, Pkcs12Pbe };
// Encrypted PKCS#8 DER with OpenSSL's iteration count (2048).
std::string encryptedPkcs8Der(EVP_PKEY* key, const std::string& password, Pkcs8Encryption encryption);
// Encrypted PKCS#8 DER with PBES2: PBKDF2 with the pseudo-random function prfNid
// (NID_hmacWithSHA1, NID_hmacWithSHA256, ...) over iterations, and 3DES.
std::string pbes2Pkcs8Der(EVP_PKEY* key, const std::string& password, int prfNid, long iterations);
// The same encrypted key naming another iteration count. The key stays encrypted under the
// original count: whatever derives a key with the new one finds a wrong password, but only after
// running every iteration.
std::string withIterationCount(const std::string& encryptedDer, long iterations);
// DER as PEM under label ("ENCRYPTED PRIVATE KEY", say).
std::string pemOf(const std::string& der, const char* label);
// What was written into a memory BIO.
std::string memoryText(BIO* bio);

void writeTextFile(const std::string& path, const std::string& content);
std::string readTextFile(const std::string& path);
