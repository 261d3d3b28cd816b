/*
 * Translates libfido2 return codes into WEBAUTHN_ codes for each ceremony. Any code not listed
 * becomes WEBAUTHN_ERR_FIDO, so FIDO_ERR_PIN_NOT_SET from a credential request reports
 * WEBAUTHN_ERR_FIDO.
 */
#include "ResultMapping.h"

#include "webauthn.h"

#include <fido.h>

namespace webauthn {

int assertionResult(int fidoResult)
{
    switch (fidoResult) {
    case FIDO_OK:
        return WEBAUTHN_OK;
    case FIDO_ERR_NO_CREDENTIALS:
        return WEBAUTHN_ERR_NO_CREDENTIALS;
    case FIDO_ERR_USER_ACTION_TIMEOUT:
        return WEBAUTHN_ERR_TIMEOUT;
    case FIDO_ERR_PIN_NOT_SET:
        return WEBAUTHN_ERR_PIN_NOT_SET;
    case FIDO_ERR_PIN_REQUIRED:
        return WEBAUTHN_ERR_PIN_REQUIRED;
    default:
        return WEBAUTHN_ERR_FIDO;
    }
}

int credentialResult(int fidoResult)
{
    switch (fidoResult) {
    case FIDO_OK:
        return WEBAUTHN_OK;
    case FIDO_ERR_CREDENTIAL_EXCLUDED:
        return WEBAUTHN_ERR_EXCLUDED;
    case FIDO_ERR_UNSUPPORTED_OPTION:
    case FIDO_ERR_INVALID_ARGUMENT:
        return WEBAUTHN_ERR_ARG;
    case FIDO_ERR_USER_ACTION_TIMEOUT:
        return WEBAUTHN_ERR_TIMEOUT;
    case FIDO_ERR_PIN_REQUIRED:
        return WEBAUTHN_ERR_PIN_REQUIRED;
    default:
        return WEBAUTHN_ERR_FIDO;
    }
}

bool pinWasRefused(int fidoResult)
{
    // Only these three codes count as refusals. FIDO_ERR_PIN_REQUIRED means no PIN was given, not
    // that one was rejected, so it returns false.
    return fidoResult == FIDO_ERR_PIN_INVALID || fidoResult == FIDO_ERR_PIN_BLOCKED ||
           fidoResult == FIDO_ERR_PIN_AUTH_BLOCKED;
}

}  // namespace webauthn
