// CMS signing with a key and certificate on the token, through the OpenSSL PKCS#11 engine.
#include "cryptoutils.h"

#include "CmsSignFlags.h"
#include "InputFileLimits.h"
#include "MemoryBio.h"
#include "OpenSslErrorText.h"
#include "OpenSslOwners.h"
#include "PendingOutputFile.h"
#include "TokenIdentity.h"
#include "TokenUri.h"
#include "vokt.h"

#include <openssl/engine.h>
#include <openssl/err.h>

#include <vector>

namespace {

// The engine's record of "LOAD_CERT_CTRL": the certificate's URI in, the certificate out.
struct LoadCertificateRecord {
    const char* uri;
    X509* certificate;
};

// A key of the engine is detached from it before it is freed.
struct EngineKeyFree {
    void operator()(EVP_PKEY* key) const noexcept
    {
        EVP_PKEY_set1_engine(key, nullptr);
        EVP_PKEY_free(key);
    }
};
using EngineKeyPtr = std::unique_ptr<EVP_PKEY, EngineKeyFree>;

// Releases the engine when signing ends, after every object that it made: while the engine
// lives the module stays initialised and logged in, so a later PIN check anywhere in the process
// would answer "already logged in" to any PIN.
class EngineReleaseAtExit {
public:
    explicit EngineReleaseAtExit(CCryptoUtils& owner) noexcept : m_owner(owner) {}
    ~EngineReleaseAtExit() { m_owner.vFreeEngine(); }
    EngineReleaseAtExit(const EngineReleaseAtExit&) = delete;
    EngineReleaseAtExit& operator=(const EngineReleaseAtExit&) = delete;

private:
    CCryptoUtils& m_owner;
};

// The URIs of the signer's certificate and key. With a token library loaded they name the
// slot's token: an id alone would match the first token that has it. Without one no token call
// is made here, and the id alone names them.
CK_RV rvSignerUris(unsigned long slot, const unsigned char* id, unsigned long idLen, std::string& certificateUri,
                   std::string& keyUri)
{
    if (g_ptr == nullptr) {
        certificateUri = idObjectUri(id, idLen, "cert");
        keyUri = idObjectUri(id, idLen, "private");
        return CKR_OK;
    }
    TokenIdentity token;
    const CK_RV rv = rvReadTokenIdentity(slot, token);
    if (rv == CKR_OK) {
        certificateUri = tokenObjectUri(token, id, idLen, "cert");
        keyUri = tokenObjectUri(token, id, idLen, "private");
    }
    return rv;
}

}  // namespace

CK_RV CCryptoUtils::rvCMSSign(std::string& err, const std::string& pin, unsigned long slot, unsigned char* id,
                              unsigned long idLen, const std::string& inputPath, const std::string& outputPath,
                              bool binary, bool detached, bool text)
{
    if (!engine) {
        err = "Failed to load crypto engine.";
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Engine not loaded.");
        return CKR_FUNCTION_FAILED;
    }
    const EngineReleaseAtExit releaseEngine(*this);
    if (id == nullptr && idLen != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    // Only this signature's errors go to the log.
    ERR_clear_error();
    const BioPtr messages(BIO_new(BIO_s_mem()));
    const auto fail = [&]() {
        logText(corvalin::LOG_LEVEL_INFORMATION, openSslErrorText(messages.get()));
        if (err.empty()) {
            err = "Failed to sign file.";
        }
        return CKR_FUNCTION_FAILED;
    };

    std::string certificateUri;
    std::string keyUri;
    const CK_RV tokenResult = rvSignerUris(slot, id, idLen, certificateUri, keyUri);
    if (tokenResult != CKR_OK) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "GetTokenInfo failed: 0x%lx", tokenResult);
        err = "Failed to load certificate from device.";
        return fail();
    }

    ENGINE_ctrl_cmd_string(engine.get(), "PIN", pin.c_str(), 0);

    LoadCertificateRecord record{certificateUri.c_str(), nullptr};
    ENGINE_ctrl_cmd(engine.get(), "LOAD_CERT_CTRL", 0, &record, nullptr, 1);
    const X509Ptr certificate(record.certificate);
    if (!certificate) {
        logFormatted(corvalin::LOG_LEVEL_INFORMATION, "Failed to load certificate from device.");
        err = "Failed to load certificate from device.";
        return fail();
    }

    const EngineKeyPtr key(ENGINE_load_private_key(engine.get(), keyUri.c_str(), nullptr, nullptr));
    if (!key) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to load private key handle.");
        err = "Failed to load private key handle.";
        return fail();
    }

    // Read through one checked descriptor, never opened by name in OpenSSL: a FIFO or a device
    // would never end. On POSIX text and binary reading give the same bytes.
    std::vector<unsigned char> document;
    std::string failure;
    const BioPtr input = readFileIntoMemoryBio("input file", inputPath, MAX_DOCUMENT_FILE_SIZE, document, failure);
    if (!input) {
        logText(corvalin::LOG_LEVEL_WARNING, failure);
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to open input file.");
        err = "Failed to open input file.";
        return fail();
    }

    const unsigned int flags = cmsSignFlags(binary, detached, text);
    const CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, input.get(), flags));
    if (!cms) {
        return fail();
    }
    if (CMS_add1_signer(cms.get(), certificate.get(), key.get(), nullptr, flags) == nullptr) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to add signer.");
        err = "Failed to add signer.";
        return fail();
    }

    PendingOutputFile output;
    if (!output.open(outputPath, binary ? "wb" : "w")) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to open output file.");
        err = "Failed to open output file.";
        return fail();
    }
    if (CMS_final(cms.get(), input.get(), nullptr, flags) != 1) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to finalize CMS.");
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to write CMS.");
        return fail();
    }
    if (i2d_CMS_bio_stream(output.bio(), cms.get(), input.get(), static_cast<int>(flags)) != 1 || !output.commit()) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to write CMS.");
        return fail();
    }
    return CKR_OK;
}
