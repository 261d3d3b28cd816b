/*
 * Implements webauthn_assert_get, which checks the caller's pointers and the record version, then
 * sets the client-data hash, the presence and verification options and the relying party on the
 * libfido2 assertion handle. DeviceWalk then lists the authenticators and opens them one by one,
 * and each is asked in turn until one returns an assertion. The first assertion's authenticator
 * data, signature and credential ID are then copied into the caller's three buffers. Each step
 * returns its own error code at once, so later steps run only after the earlier ones succeed.
 */
#include "webauthn.h"

#include "DeviceWalk.h"
#include "FidoObjects.h"
#include "OutputBuffer.h"
#include "RequestOptions.h"
#include "ResultMapping.h"

#include <cbor.h>
#include <fido.h>

#include <cstring>

using namespace webauthn;

namespace {

// Covers every pointer that the later steps dereference: the request, its handle, client data and
// relying party, and each output buffer with its data pointer.
bool hasMissingArgument(const webauthn_assert* request, const webauthn_buf* authenticatorData,
                        const webauthn_buf* signature, const webauthn_buf* credentialId)
{
    return request == nullptr || request->handle == nullptr || request->client_data == nullptr ||
           authenticatorData == nullptr || request->rp_id == nullptr || signature == nullptr ||
           authenticatorData->ptr == nullptr || credentialId == nullptr || signature->ptr == nullptr ||
           credentialId->ptr == nullptr;
}

int prepareRequest(const webauthn_assert* request)
{
    const auto hash = clientDataHash(request->client_data);
    if (fido_assert_set_clientdata_hash(request->handle, hash.data(), hash.size()) != FIDO_OK) {
        return WEBAUTHN_ERR_FIDO;
    }
    fido_assert_set_up(request->handle, optionOf(request->up));
    fido_assert_set_uv(request->handle, optionOf(request->uv));
    if (fido_assert_set_rp(request->handle, request->rp_id) != FIDO_OK) {
        return WEBAUTHN_ERR_FIDO;
    }
    return WEBAUTHN_OK;
}

// Asks every authenticator in turn until one gives an assertion; otherwise the answer of the
// last one asked stands.
int findAssertion(const webauthn_assert* request)
{
    DeviceWalk walk;
    const int listed = walk.list();
    if (listed != WEBAUTHN_OK) {
        return listed;
    }
    // This stays WEBAUTHN_ERR_FIDO when the walk lists no device, so an empty list is reported as
    // a FIDO error.
    int result = WEBAUTHN_ERR_FIDO;
    for (std::size_t index = 0; index < walk.size(); ++index) {
        OpenedDevice device;
        const DeviceWalk::OpenOutcome outcome = walk.open(index, device);
        // Running out of memory ends the whole walk at once instead of trying the next device.
        if (outcome == DeviceWalk::OpenOutcome::OutOfMemory) {
            return WEBAUTHN_ERR_NOMEM;
        }
        // A device that will not open only records a FIDO error, and the next one is tried.
        if (outcome == DeviceWalk::OpenOutcome::Failed) {
            result = WEBAUTHN_ERR_FIDO;
            continue;
        }
        const int fidoResult = fido_dev_get_assert(device.get(), request->handle, request->pin);
        // FIDO_OK with no assertion in the handle does not count as success, so the next device is
        // asked.
        if (fidoResult == FIDO_OK && fido_assert_count(request->handle) > 0) {
            return WEBAUTHN_OK;
        }
        result = fidoResult == FIDO_OK ? WEBAUTHN_ERR_FIDO : assertionResult(fidoResult);
        // When pinWasRefused accepts the code, the walk stops with that mapped result. For
        // example, with three devices where the first refuses the PIN, the other two are never
        // asked.
        if (pinWasRefused(fidoResult)) {
            break;
        }
    }
    return result;
}

int copyAssertion(const fido_assert_t* assertion, webauthn_buf* authenticatorData, webauthn_buf* signature,
                  webauthn_buf* credentialId)
{
    // The authenticator data is reserved at its CBOR-wrapped length, which is larger than the bare
    // bytes. For example, 37 bytes are held as a two-byte header plus 37, so 39 are reserved and
    // len is then set to 37. The signature and ID copies take their lengths from the len fields
    // that these reserve calls leave.
    if (!reserve(authenticatorData, fido_assert_authdata_len(assertion, 0)) ||
        !reserve(signature, fido_assert_sig_len(assertion, 0)) ||
        !reserve(credentialId, fido_assert_id_len(assertion, 0))) {
        return WEBAUTHN_ERR_BUFFER_TOO_SMALL;
    }
    // libfido2 keeps the authenticator data as a CBOR byte string; the caller gets its contents.
    cbor_load_result loaded{};
    const CborItemPtr item(
        cbor_load(fido_assert_authdata_ptr(assertion, 0), fido_assert_authdata_len(assertion, 0), &loaded));
    // Only a definite-length byte string has one contiguous block for cbor_bytestring_handle to
    // give, so anything else is refused.
    if (item == nullptr || !cbor_isa_bytestring(item.get()) || !cbor_bytestring_is_definite(item.get())) {
        return WEBAUTHN_ERR_FIDO;
    }
    const std::size_t bareLength = cbor_bytestring_length(item.get());
    std::memcpy(authenticatorData->ptr, cbor_bytestring_handle(item.get()), bareLength);
    authenticatorData->len = bareLength;
    std::memcpy(signature->ptr, fido_assert_sig_ptr(assertion, 0), signature->len);
    std::memcpy(credentialId->ptr, fido_assert_id_ptr(assertion, 0), credentialId->len);
    return WEBAUTHN_OK;
}

}  // namespace

extern "C" int webauthn_assert_get(webauthn_assert* request, webauthn_buf* authenticator_data, webauthn_buf* signature,
                                   webauthn_buf* credential_id)
{
    if (hasMissingArgument(request, authenticator_data, signature, credential_id)) {
        return WEBAUTHN_ERR_ARG;
    }
    if (request->version != RECORD_VERSION) {
        return WEBAUTHN_ERR_VERSION;
    }
    const int prepared = prepareRequest(request);
    if (prepared != WEBAUTHN_OK) {
        return prepared;
    }
    const int found = findAssertion(request);
    if (found != WEBAUTHN_OK) {
        return found;
    }
    // Reached only after the walk has left at least one assertion in the handle, and only index 0
    // is copied.
    return copyAssertion(request->handle, authenticator_data, signature, credential_id);
}
