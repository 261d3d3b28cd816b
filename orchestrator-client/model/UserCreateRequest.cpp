/*
 * Binds the five keys of a new-user request to its members and instantiates the serialization base
 * here; the key strings fix the wire names.
 */
#include "model/UserCreateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserCreateRequest>& UserCreateRequest::fields()
{
    static const FieldTable<UserCreateRequest> table(
        field("email", &UserCreateRequest::m_email), field("name", &UserCreateRequest::m_name),
        field("organisationId", &UserCreateRequest::m_organisationId), field("roleId", &UserCreateRequest::m_roleId),
        field("telephone", &UserCreateRequest::m_telephone));
    return table;
}

template class ResourceBase<UserCreateRequest>;

} // namespace model
} // namespace orchestrator
