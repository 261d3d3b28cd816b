#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

// One owner type per OpenSSL object of the token layer, so every path frees what it made.
struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free_all(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const noexcept { CMS_ContentInfo_free(cms); }
};
struct X509StoreFree {
    void operator()(X509_STORE* store) const noexcept { X509_STORE_free(store); }
};
struct BignumFree {
    void operator()(BIGNUM* number) const noexcept { BN_free(number); }
};
struct OpenSslTextFree {
    void operator()(char* text) const noexcept { OPENSSL_free(text); }
};
struct OpenSslBytesFree {
    void operator()(unsigned char* bytes) const noexcept { OPENSSL_free(bytes); }
};
// A stack whose certificates belong to someone else (CMS_get0_signers): only the stack goes.
struct BorrowedX509StackFree {
    void operator()(STACK_OF(X509) * certificates) const noexcept { sk_X509_free(certificates); }
};
struct X509InfoStackFree {
    void operator()(STACK_OF(X509_INFO) * items) const noexcept { sk_X509_INFO_pop_free(items, X509_INFO_free); }
};

using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using X509StorePtr = std::unique_ptr<X509_STORE, X509StoreFree>;
using BignumPtr = std::unique_ptr<BIGNUM, BignumFree>;
using OpenSslTextPtr = std::unique_ptr<char, OpenSslTextFree>;
using OpenSslBytesPtr = std::unique_ptr<unsigned char, OpenSslBytesFree>;
using BorrowedX509StackPtr = std::unique_ptr<STACK_OF(X509), BorrowedX509StackFree>;
using X509InfoStackPtr = std::unique_ptr<STACK_OF(X509_INFO), X509InfoStackFree>;
