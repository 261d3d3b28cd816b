/*
 * Binds the four keys of a login request to their members and instantiates the serialization base
 * here. The key strings are the wire names, so clientDataJSON stays spelled with its capitals.
 */
#include "model/UserLoginRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserLoginRequest>& UserLoginRequest::fields()
{
    static const FieldTable<UserLoginRequest> table(field("authenticatorData", &UserLoginRequest::m_authenticatorData),
                                                    field("clientDataJSON", &UserLoginRequest::m_clientDataJSON),
                                                    field("credentialId", &UserLoginRequest::m_credentialId),
                                                    field("signature", &UserLoginRequest::m_signature));
    return table;
}

template class ResourceBase<UserLoginRequest>;

} // namespace model
} // namespace orchestrator
