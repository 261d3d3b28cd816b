/*
 * Implements webauthn_credential_make, which checks the caller's pointers and the record version,
 * then forces ES256 and sets the client-data hash, relying party, user and the uv and rk options
 * on the libfido2 credential handle. Only the first authenticator that opens is asked to make the
 * credential, and its answer decides the result. On success the credential ID is copied out. For a
 * CTAP2 device, the reply rebuilt from the handle becomes the attestation; for any other device
 * the reply is empty and nothing is copied into the attestation buffer.
 */
#include "webauthn.h"

#include "DeviceWalk.h"
#include "OutputBuffer.h"
#include "RawAttestation.h"
#include "RequestOptions.h"
#include "ResultMapping.h"

#include <fido.h>

#include <cstring>
#include <vector>

using namespace webauthn;

namespace {

// Covers the pointers that the later steps pass on or dereference: the request, its handle, client
// data, relying party ID and name, user ID and both output buffers with their data pointers.
bool hasMissingArgument(const webauthn_credential* request, const webauthn_buf* credentialId,
                        const webauthn_buf* attestation)
{
    return request == nullptr || request->handle == nullptr || request->client_data == nullptr ||
           request->rp_id == nullptr || request->rp_name == nullptr || credentialId == nullptr ||
           request->user_id == nullptr || attestation == nullptr || credentialId->ptr == nullptr ||
           attestation->ptr == nullptr;
}

int prepareRequest(const webauthn_credential* request)
{
    fido_cred_t* credential = request->handle;
    // Credentials are always ES256 (COSE -7).
    if (fido_cred_type(credential) != COSE_ES256 && fido_cred_set_type(credential, COSE_ES256) != FIDO_OK) {
        return WEBAUTHN_ERR_FIDO;
    }
    const auto hash = clientDataHash(request->client_data);
    if (fido_cred_set_clientdata_hash(credential, hash.data(), hash.size()) != FIDO_OK ||
        fido_cred_set_rp(credential, request->rp_id, request->rp_name) != FIDO_OK ||
        fido_cred_set_user(credential, request->user_id, request->user_id_len, request->user_name,
                           request->user_display_name, request->user_icon) != FIDO_OK) {
        return WEBAUTHN_ERR_FIDO;
    }
    fido_cred_set_uv(credential, optionOf(request->uv));
    fido_cred_set_rk(credential, optionOf(request->rk));
    return WEBAUTHN_OK;
}

struct MadeCredential {
    // A FIDO error is kept unless a device actually answers.
    int result = WEBAUTHN_ERR_FIDO;
    // A U2F-only authenticator answers in the older protocol: no CTAP2 reply exists.
    bool ctap2Reply = false;
};

// Only the first authenticator that opens is asked.
MadeCredential makeOnFirstDevice(const webauthn_credential* request)
{
    DeviceWalk walk;
    const int listed = walk.list();
    if (listed != WEBAUTHN_OK) {
        return {listed, false};
    }
    // Devices that fail to open are passed over; the first one that opens decides the result,
    // whether it succeeds or fails.
    for (std::size_t index = 0; index < walk.size(); ++index) {
        OpenedDevice device;
        const DeviceWalk::OpenOutcome outcome = walk.open(index, device);
        if (outcome == DeviceWalk::OpenOutcome::OutOfMemory) {
            return {WEBAUTHN_ERR_NOMEM, false};
        }
        if (outcome == DeviceWalk::OpenOutcome::Opened) {
            const int fidoResult = fido_dev_make_cred(device.get(), request->handle, request->pin);
            // fido_dev_is_fido2 records whether the device spoke CTAP2, which decides below
            // whether an attestation reply is rebuilt.
            return {credentialResult(fidoResult), fido_dev_is_fido2(device.get())};
        }
    }
    // Reached when no device is listed or none opens.
    return {WEBAUTHN_ERR_FIDO, false};
}

}  // namespace

extern "C" int webauthn_credential_make(webauthn_credential* request, webauthn_buf* credential_id,
                                        webauthn_buf* attestation)
{
    if (hasMissingArgument(request, credential_id, attestation)) {
        return WEBAUTHN_ERR_ARG;
    }
    if (request->version != RECORD_VERSION) {
        return WEBAUTHN_ERR_VERSION;
    }
    const int prepared = prepareRequest(request);
    if (prepared != WEBAUTHN_OK) {
        return prepared;
    }
    const MadeCredential made = makeOnFirstDevice(request);
    if (made.result != WEBAUTHN_OK) {
        return made.result;
    }
    const std::vector<std::uint8_t> reply =
        made.ctap2Reply ? rebuildMakeCredentialReply(request->handle) : std::vector<std::uint8_t>{};
    // Both reserves must succeed before any byte is copied, so either buffer being refused returns
    // WEBAUTHN_ERR_BUFFER_TOO_SMALL with no output written.
    if (!reserve(credential_id, fido_cred_id_len(request->handle)) || !reserve(attestation, reply.size())) {
        return WEBAUTHN_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(credential_id->ptr, fido_cred_id_ptr(request->handle), credential_id->len);
    // An empty reply is skipped, so memcpy never gets the data pointer of an empty vector.
    if (!reply.empty()) {
        std::memcpy(attestation->ptr, reply.data(), reply.size());
    }
    return WEBAUTHN_OK;
}
