#include "model/UserUpdateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserUpdateRequest>& UserUpdateRequest::fields()
{
    static const FieldTable<UserUpdateRequest> table(
        field("email", &UserUpdateRequest::m_Email),
        field("enabled", &UserUpdateRequest::m_Enabled),
        field("name", &UserUpdateRequest::m_Name),
        field("organisationId", &UserUpdateRequest::m_OrganisationId),
        field("roleId", &UserUpdateRequest::m_RoleId),
        field("telephone", &UserUpdateRequest::m_Telephone));
    return table;
}

web::json::value UserUpdateRequest::toJson() const
{
    return fields().toJson(*this);
}

bool UserUpdateRequest::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserUpdateRequest::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserUpdateRequest::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
