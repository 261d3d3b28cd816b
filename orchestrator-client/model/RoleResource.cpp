#include "model/RoleResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<RoleResource>& RoleResource::fields()
{
    static const FieldTable<RoleResource> table(
        field("id", &RoleResource::m_Id),
        field("name", &RoleResource::m_Name),
        field("slug", &RoleResource::m_Slug));
    return table;
}

template class ResourceBase<RoleResource>;

} // namespace model
} // namespace orchestrator
