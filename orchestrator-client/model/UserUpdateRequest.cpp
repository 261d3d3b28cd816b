/*
 * Binds the six keys of a user update to their members and instantiates the serialization base
 * here; they are the create request's five keys plus enabled.
 */
#include "model/UserUpdateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserUpdateRequest>& UserUpdateRequest::fields()
{
    // Constructed on the first call only; later calls return the same table.
    static const FieldTable<UserUpdateRequest> table(
        field("email", &UserUpdateRequest::m_email), field("enabled", &UserUpdateRequest::m_enabled),
        field("name", &UserUpdateRequest::m_name), field("organisationId", &UserUpdateRequest::m_organisationId),
        field("roleId", &UserUpdateRequest::m_roleId), field("telephone", &UserUpdateRequest::m_telephone));
    return table;
}

template class ResourceBase<UserUpdateRequest>;

} // namespace model
} // namespace orchestrator
