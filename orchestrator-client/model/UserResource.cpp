/*
 * Binds the ten keys of a user to their members and instantiates the serialization base in this
 * file. Organisation and role headers are included here because the table needs those complete
 * types, while the user header only forward-declares them.
 */
#include "model/UserResource.h"

#include "model/MemberField.h"
#include "model/OrganisationResource.h"
#include "model/RoleResource.h"

namespace orchestrator {
namespace model {

const FieldTable<UserResource>& UserResource::fields()
{
    static const FieldTable<UserResource> table(
        field("downloadedDesktopApplication", &UserResource::m_downloadedDesktopApplication),
        field("email", &UserResource::m_email), field("enabled", &UserResource::m_enabled),
        field("name", &UserResource::m_name), field("organisation", &UserResource::m_organisation),
        field("readInstructions", &UserResource::m_readInstructions), field("role", &UserResource::m_role),
        field("signedDocument", &UserResource::m_signedDocument), field("telephone", &UserResource::m_telephone),
        field("uid", &UserResource::m_uid));
    return table;
}

template class ResourceBase<UserResource>;

} // namespace model
} // namespace orchestrator
