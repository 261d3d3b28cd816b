/*
 * Maps the role's id, name and slug keys to its members and instantiates its serialization base in
 * this file.
 */
#include "model/RoleResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<RoleResource>& RoleResource::fields()
{
    static const FieldTable<RoleResource> table(field("id", &RoleResource::m_id), field("name", &RoleResource::m_name),
                                                field("slug", &RoleResource::m_slug));
    return table;
}

template class ResourceBase<RoleResource>;

} // namespace model
} // namespace orchestrator
