/*
 * Binds the required and url keys to their members and instantiates the update model's
 * serialization base in this file.
 */
#include "model/UpdateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UpdateResource>& UpdateResource::fields()
{
    static const FieldTable<UpdateResource> table(field("required", &UpdateResource::m_required),
                                                  field("url", &UpdateResource::m_url));
    return table;
}

template class ResourceBase<UpdateResource>;

} // namespace model
} // namespace orchestrator
