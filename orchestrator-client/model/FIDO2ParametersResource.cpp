#include "model/FIDO2ParametersResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<FIDO2ParametersResource>& FIDO2ParametersResource::fields()
{
    static const FieldTable<FIDO2ParametersResource> table(
        field("attestation", &FIDO2ParametersResource::m_Attestation),
        field("authenticator", &FIDO2ParametersResource::m_Authenticator),
        field("challenge", &FIDO2ParametersResource::m_Challenge),
        field("credentials", &FIDO2ParametersResource::m_Credentials),
        field("origin", &FIDO2ParametersResource::m_Origin),
        field("rk", &FIDO2ParametersResource::m_Rk),
        field("rpId", &FIDO2ParametersResource::m_RpId),
        field("rpName", &FIDO2ParametersResource::m_RpName),
        field("userDisplayName", &FIDO2ParametersResource::m_UserDisplayName),
        field("userId", &FIDO2ParametersResource::m_UserId),
        field("userName", &FIDO2ParametersResource::m_UserName),
        field("uv", &FIDO2ParametersResource::m_Uv));
    return table;
}

template class ResourceBase<FIDO2ParametersResource>;

} // namespace model
} // namespace orchestrator
