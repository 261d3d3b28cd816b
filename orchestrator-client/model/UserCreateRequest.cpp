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

template class ResourceBase<UserCreateRequest>;

} // namespace model
} // namespace orchestrator
