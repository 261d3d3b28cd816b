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

template class ResourceBase<UserUpdateRequest>;

} // namespace model
} // namespace orchestrator
