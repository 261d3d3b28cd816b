/*
 * Builds the table that maps FIDO2ParametersResource's twelve JSON keys to their members, and
 * instantiates ResourceBase<FIDO2ParametersResource> in this unit to match the extern declaration
 * in its header.
 */
#include "model/FIDO2ParametersResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<FIDO2ParametersResource>& FIDO2ParametersResource::fields()
{
    // Built once on the first call. A member missing from this list is never read from or written
    // to JSON or form data, and form-data parts are added in this order.
    static const FieldTable<FIDO2ParametersResource> table(
        field("attestation", &FIDO2ParametersResource::m_attestation),
        field("authenticator", &FIDO2ParametersResource::m_authenticator),
        field("challenge", &FIDO2ParametersResource::m_challenge),
        field("credentials", &FIDO2ParametersResource::m_credentials),
        field("origin", &FIDO2ParametersResource::m_origin), field("rk", &FIDO2ParametersResource::m_rk),
        field("rpId", &FIDO2ParametersResource::m_rpId), field("rpName", &FIDO2ParametersResource::m_rpName),
        field("userDisplayName", &FIDO2ParametersResource::m_userDisplayName),
        field("userId", &FIDO2ParametersResource::m_userId), field("userName", &FIDO2ParametersResource::m_userName),
        field("uv", &FIDO2ParametersResource::m_uv));
    return table;
}

template class ResourceBase<FIDO2ParametersResource>;

} // namespace model
} // namespace orchestrator
