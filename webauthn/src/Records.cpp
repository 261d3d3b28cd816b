/*
 * Implements the C entry points that set up and release assertion and credential records and add
 * credential ids to them. The templates share the checks. A record must be set up by its init
 * function, which stamps RECORD_VERSION and a fresh libfido2 handle, before ids can be added; its
 * free function releases that handle.
 */
#include "webauthn.h"

#include "RequestOptions.h"

#include <fido.h>

using webauthn::RECORD_VERSION;

namespace {

constexpr int DEFAULT_TIMEOUT_MS = 60000;

// Shared by the two ways to put an id on a record's list: the allow list of an assertion,
// the exclude list of a credential.
template <typename Record, typename AddToList>
int addCredentialId(Record* request, const webauthn_buf* id, AddToList addToList)
{
    // Null pointers, a record without a handle and an empty id count as argument errors and are
    // checked before the version, so a record with a null handle reports WEBAUTHN_ERR_ARG.
    if (request == nullptr || id == nullptr || request->handle == nullptr || id->ptr == nullptr || id->len == 0) {
        return WEBAUTHN_ERR_ARG;
    }
    if (request->version != RECORD_VERSION) {
        return WEBAUTHN_ERR_VERSION;
    }
    return addToList(request->handle, id->ptr, id->len) == FIDO_OK ? WEBAUTHN_OK : WEBAUTHN_ERR_FIDO;
}

// An assertion or credential record: cleared, stamped with this version and the default
// time-out, with a fresh library handle.
template <typename Record, typename NewHandle>
int initRecord(Record* request, NewHandle newHandle)
{
    if (request == nullptr) {
        return WEBAUTHN_ERR_ARG;
    }
    *request = Record{};
    request->version = RECORD_VERSION;
    request->timeout_ms = DEFAULT_TIMEOUT_MS;
    request->handle = newHandle();
    // When allocation fails, the record is still stamped but has a null handle, so later add calls
    // on it return WEBAUTHN_ERR_ARG.
    return request->handle != nullptr ? WEBAUTHN_OK : WEBAUTHN_ERR_NOMEM;
}

template <typename Record, typename FreeHandle>
int freeRecord(Record* request, FreeHandle freeHandle)
{
    if (request == nullptr) {
        return WEBAUTHN_ERR_ARG;
    }
    freeHandle(&request->handle);
    request->handle = nullptr;
    return WEBAUTHN_OK;
}

}  // namespace

extern "C" const char* webauthn_version(void)
{
    return "\"0.2\"";
}

extern "C" int webauthn_init(void)
{
    fido_init(0);
    return WEBAUTHN_OK;
}

extern "C" void webauthn_deinit(void) {}

extern "C" int webauthn_assert_init(webauthn_assert* request)
{
    return initRecord(request, fido_assert_new);
}

extern "C" int webauthn_assert_add_cred_id(webauthn_assert* request, const webauthn_buf* id)
{
    return addCredentialId(request, id, fido_assert_allow_cred);
}

extern "C" int webauthn_assert_free(webauthn_assert* request)
{
    return freeRecord(request, fido_assert_free);
}

extern "C" int webauthn_credential_init(webauthn_credential* request)
{
    return initRecord(request, fido_cred_new);
}

extern "C" int webauthn_credential_exclude_cred_id(webauthn_credential* request, const webauthn_buf* id)
{
    return addCredentialId(request, id, fido_cred_exclude);
}

extern "C" int webauthn_credential_free(webauthn_credential* request)
{
    return freeRecord(request, fido_cred_free);
}
