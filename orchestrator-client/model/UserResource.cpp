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

template class ResourceBase<UserResource>;

} // namespace model
} // namespace orchestrator
