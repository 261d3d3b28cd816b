#include "model/UserCreateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserCreateRequest>& UserCreateRequest::fields()
{
    static const FieldTable<UserCreateRequest> table(
        field("email", &UserCreateRequest::m_Email),
        field("name", &UserCreateRequest::m_Name),
        field("organisationId", &UserCreateRequest::m_OrganisationId),
        field("roleId", &UserCreateRequest::m_RoleId),
        field("telephone", &UserCreateRequest::m_Telephone));
    return table;
}

web::json::value UserCreateRequest::toJson() const
{
    return fields().toJson(*this);
}

bool UserCreateRequest::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserCreateRequest::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserCreateRequest::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
