#include "model/UserLoginRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserLoginRequest>& UserLoginRequest::fields()
{
    static const FieldTable<UserLoginRequest> table(
        field("authenticatorData", &UserLoginRequest::m_AuthenticatorData),
        field("clientDataJSON", &UserLoginRequest::m_ClientDataJSON),
        field("credentialId", &UserLoginRequest::m_CredentialId),
        field("signature", &UserLoginRequest::m_Signature));
    return table;
}

template class ResourceBase<UserLoginRequest>;

} // namespace model
} // namespace orchestrator
