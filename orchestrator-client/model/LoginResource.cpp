/*
 * Builds LoginResource's field table for the keys authorities, email, name, token and uid, and
 * instantiates ResourceBase<LoginResource> in this unit.
 */
#include "model/LoginResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<LoginResource>& LoginResource::fields()
{
    static const FieldTable<LoginResource> table(
        field("authorities", &LoginResource::m_authorities), field("email", &LoginResource::m_email),
        field("name", &LoginResource::m_name), field("token", &LoginResource::m_token),
        field("uid", &LoginResource::m_uid));
    return table;
}

template class ResourceBase<LoginResource>;

} // namespace model
} // namespace orchestrator
