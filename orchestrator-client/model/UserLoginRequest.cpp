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

web::json::value UserLoginRequest::toJson() const
{
    return fields().toJson(*this);
}

bool UserLoginRequest::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserLoginRequest::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserLoginRequest::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
