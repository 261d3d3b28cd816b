#pragma once

#include <openssl/x509_vfy.h>

// Extra data of the verification store that cms_cb reads.
enum CmsVerifyStoreData : int {
    kCmsVerifyOwner = 0,              // the CCryptoUtils whose log target gets the records
    kCmsVerifyErrorText = 1,          // std::string* that collects the failure texts
    kCmsVerifyAcceptSelfSigned = 2,   // bool*: self-signed signers are accepted
    kCmsVerifySelfSignedAccepted = 3  // optional SelfSignedSigners* that notes each one accepted
};

// Verification callback of rvCMSVerify: passes ok through when the certificate passed;
// otherwise logs the failure, appends it to the error text and returns ok, except that a
// self-signed signer is accepted (1) when the store says so.
int cms_cb(int ok, X509_STORE_CTX* context);
