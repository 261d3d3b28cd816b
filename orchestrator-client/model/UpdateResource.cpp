#include "model/UpdateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UpdateResource>& UpdateResource::fields()
{
    static const FieldTable<UpdateResource> table(
        field("required", &UpdateResource::m_Required),
        field("url", &UpdateResource::m_Url));
    return table;
}

template class ResourceBase<UpdateResource>;

} // namespace model
} // namespace orchestrator
