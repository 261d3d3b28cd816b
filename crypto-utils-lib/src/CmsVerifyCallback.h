#pragma once

#include <openssl/x509_vfy.h>

// Extra data of the verification store that cms_cb reads.
enum CmsVerifyStoreData : int {
    CMS_VERIFY_OWNER = 0,                // the CCryptoUtils whose log target gets the records
    CMS_VERIFY_ERROR_TEXT = 1,           // std::string* that collects the failure texts
    CMS_VERIFY_ACCEPT_SELF_SIGNED = 2,   // bool*: self-signed signers are accepted
    CMS_VERIFY_SELF_SIGNED_ACCEPTED = 3  // optional SelfSignedSigners* that notes each one accepted
};

// Verification callback of rvCMSVerify: passes ok through when the certificate passed;
// otherwise logs the failure, appends it to the error text and returns ok, except that a
// self-signed signer is accepted (1) when the store says so.
int cms_cb(int ok, X509_STORE_CTX* context);
