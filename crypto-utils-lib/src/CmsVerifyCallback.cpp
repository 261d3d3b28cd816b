/*
 * Verification callback installed by rvCMSVerify. It reads the owner, the error text, the
 * self-signed permission and the accepted set from the store's ex-data slots, checking each for
 * null before use. It logs each failing certificate and appends a description of it to the error
 * text. The only failure it can overturn is a depth-zero self-signed certificate, when the
 * permission flag is set; that certificate is then recorded in the accepted set.
 */
#include "CmsVerifyCallback.h"

#include "CertificateSummary.h"
#include "SelfSignedSigners.h"
#include "cryptoutils.h"

#include <string>

namespace {

corvalin::ILogTarget* logTargetOf(const CCryptoUtils* owner)
{
    return owner != nullptr ? owner->logTarget : nullptr;
}

// Every failure adds its own block of a leading line break, a heading, the subject and issuer
// lines and the reason, so several failures accumulate in one text.
void appendFailure(std::string* errorText, const std::string& description, const char* reason)
{
    if (errorText != nullptr) {
        *errorText += "\n";
        *errorText += "Certificate verification failed: ";
        *errorText += "\n";
        *errorText += description;
        *errorText += "\n";
        *errorText += reason;
    }
}

}  // namespace

int cms_cb(int ok, X509_STORE_CTX* context)
{
    // A certificate that passed is returned unchanged, with nothing logged or appended.
    if (ok != 0) {
        return ok;
    }
    X509_STORE* store = X509_STORE_CTX_get0_store(context);
    // The slots are filled by rvCMSVerify before verification; a store without them yields null
    // pointers and only skips logging and recording.
    auto* owner = static_cast<const CCryptoUtils*>(X509_STORE_get_ex_data(store, CMS_VERIFY_OWNER));
    auto* errorText = static_cast<std::string*>(X509_STORE_get_ex_data(store, CMS_VERIFY_ERROR_TEXT));
    const auto* acceptSelfSigned =
        static_cast<const bool*>(X509_STORE_get_ex_data(store, CMS_VERIFY_ACCEPT_SELF_SIGNED));
    auto* accepted = static_cast<SelfSignedSigners*>(X509_STORE_get_ex_data(store, CMS_VERIFY_SELF_SIGNED_ACCEPTED));

    const int error = X509_STORE_CTX_get_error(context);
    X509* certificate = X509_STORE_CTX_get_current_cert(context);
    const CCertificate summary = X509CertToCCertificate(certificate);
    const std::string description =
        "Subject: " + summary.subject.commonName + "\n" + "Issuer: " + summary.issuer.commonName;

    corvalin::ILogTarget* log = logTargetOf(owner);
    if (log != nullptr) {
        log->log(corvalin::LOG_LEVEL_INFORMATION, "Certificate verification failed.");
        log->log(corvalin::LOG_LEVEL_INFORMATION, description);
    }

    if (error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT) {
        if (log != nullptr) {
            log->log(corvalin::LOG_LEVEL_INFORMATION, "Self signed certificate.");
        }
        if (acceptSelfSigned != nullptr && *acceptSelfSigned) {
            if (accepted != nullptr) {
                accepted->add(certificate);
            }
            // Returning 1 overrides OpenSSL's failure for this certificate, so verification goes
            // on.
            return 1;
        }
        appendFailure(errorText, description, "Self signed certificate.");
        // ok is 0 here, so the failure stands.
        return ok;
    }
    appendFailure(errorText, description, "Verification path not valid.");
    return ok;
}
