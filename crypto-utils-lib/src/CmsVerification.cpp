// Verification of CMS signatures against the caller's CA certificates.
#include "cryptoutils.h"

#include "CmsVerifyCallback.h"
#include "InputFileLimits.h"
#include "MemoryBio.h"
#include "OpenSslErrorText.h"
#include "OpenSslOwners.h"
#include "SelfSignedSigners.h"

#include <openssl/err.h>

#include <utility>
#include <vector>

namespace {

// DER first; then, from the start of the file again, S/MIME, which also yields the content
// of a multipart/signed message. In binary mode that content keeps its line ends as they are,
// which is what a binary signature covers.
CmsPtr readSignature(BIO* file, bool binary, BioPtr& smimeContent)
{
    CmsPtr cms(d2i_CMS_bio(file, nullptr));
    if (cms) {
        return cms;
    }
    if (BIO_reset(file) < 0) {
        return nullptr;
    }
    BIO* contentBio = nullptr;
    cms.reset(SMIME_read_CMS_ex(file, binary ? CMS_BINARY : 0, &contentBio, nullptr));
    BioPtr content(contentBio);
    if (content) {
        // The content is a memory BIO, which CMS_verify copies into one of its own and leaks when
        // the digesting cannot start (an unknown digest algorithm); behind a filter that passes
        // it through unchanged it is read in place.
        BioPtr filter(BIO_new(BIO_f_null()));
        if (!filter) {
            return nullptr;
        }
        BIO_push(filter.get(), content.release());
        content = std::move(filter);
    }
    smimeContent = std::move(content);
    return cms;
}

}  // namespace

CK_RV CCryptoUtils::rvCMSVerify(std::string& err, const std::string& caFile, const std::string& signatureFile,
                                const std::string& dataFile, std::vector<CCertificate>& signers, bool binary,
                                bool acceptSelfSigned)
{
    // Only this verification's errors go to the log.
    ERR_clear_error();
    const BioPtr messages(BIO_new(BIO_s_mem()));
    // The CA file alone is trusted: with OpenSSL's default certificate directory beside it, a
    // signer that chains to any CA of the system would verify.
    const X509StorePtr store(setup_verify(messages.get(), caFile.c_str(), nullptr, 0, 1));
    signers.clear();

    const auto fail = [&]() {
        logText(corvalin::LOG_LEVEL_INFORMATION, openSslErrorText(messages.get()));
        if (err.empty()) {
            err = "Invalid signature.";
        }
        return CKR_FUNCTION_FAILED;
    };

    if (!store) {
        err = "Failed to load CA certificates.";
        return fail();
    }
    SelfSignedSigners acceptedSelfSigned;
    X509_STORE_set_ex_data(store.get(), CMS_VERIFY_OWNER, this);
    X509_STORE_set_ex_data(store.get(), CMS_VERIFY_ERROR_TEXT, &err);
    X509_STORE_set_ex_data(store.get(), CMS_VERIFY_ACCEPT_SELF_SIGNED, &acceptSelfSigned);
    X509_STORE_set_ex_data(store.get(), CMS_VERIFY_SELF_SIGNED_ACCEPTED, &acceptedSelfSigned);
    X509_STORE_set_verify_cb(store.get(), cms_cb);

    // Files are read through one checked descriptor each, never opened by name in OpenSSL: a
    // FIFO or a device would never end. On POSIX text and binary reading give the same bytes.
    std::vector<unsigned char> signatureBytes;
    std::string failure;
    const BioPtr signature =
        readFileIntoMemoryBio("signature file", signatureFile, MAX_DOCUMENT_FILE_SIZE, signatureBytes, failure);
    if (!signature) {
        logText(corvalin::LOG_LEVEL_WARNING, failure);
        err = "Failed to open signature file.";
        return fail();
    }
    BioPtr smimeContent;
    const CmsPtr cms = readSignature(signature.get(), binary, smimeContent);
    if (!cms) {
        err = "Invalid signature file.";
        return fail();
    }

    BIO* content = smimeContent.get();
    std::vector<unsigned char> detachedBytes;
    BioPtr detachedData;
    if (content == nullptr && CMS_is_detached(cms.get()) == 1) {
        detachedData = readFileIntoMemoryBio("data file", dataFile, MAX_DOCUMENT_FILE_SIZE, detachedBytes, failure);
        if (!detachedData) {
            if (!failure.empty()) {
                logText(corvalin::LOG_LEVEL_WARNING, failure);
            }
            err = "Detached signature found but could not open detached file data.";
        }
        content = detachedData.get();
    }

    const int verified = CMS_verify(cms.get(), nullptr, store.get(), content, nullptr,
                                    binary ? static_cast<unsigned int>(CMS_BINARY) : 0U);

    const BorrowedX509StackPtr signerCertificates(CMS_get0_signers(cms.get()));
    for (int index = 0; index < sk_X509_num(signerCertificates.get()); ++index) {
        X509* certificate = sk_X509_value(signerCertificates.get(), index);
        CCertificate summary = X509CertToCCertificate(certificate);
        summary.acceptedSelfSigned = acceptedSelfSigned.contains(certificate);
        logText(corvalin::LOG_LEVEL_INFORMATION, "Vaduru:" + summary.subject.commonName);
        signers.push_back(summary);
    }

    if (verified == 1) {
        return CKR_OK;
    }
    return fail();
}
