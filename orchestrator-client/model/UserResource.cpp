#include "model/UserResource.h"

#include "model/MemberField.h"
#include "model/OrganisationResource.h"
#include "model/RoleResource.h"

namespace orchestrator {
namespace model {

const FieldTable<UserResource>& UserResource::fields()
{
    static const FieldTable<UserResource> table(
        field("downloadedDesktopApplication", &UserResource::m_DownloadedDesktopApplication),
        field("email", &UserResource::m_Email),
        field("enabled", &UserResource::m_Enabled),
        field("name", &UserResource::m_Name),
        field("organisation", &UserResource::m_Organisation),
        field("readInstructions", &UserResource::m_ReadInstructions),
        field("role", &UserResource::m_Role),
        field("signedDocument", &UserResource::m_SignedDocument),
        field("telephone", &UserResource::m_Telephone),
        field("uid", &UserResource::m_Uid));
    return table;
}

web::json::value UserResource::toJson() const
{
    return fields().toJson(*this);
}

bool UserResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
