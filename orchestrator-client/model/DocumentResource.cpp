/*
 * Builds DocumentResource's field table, which pairs the JSON keys folder, name, uid and uploader
 * with their members, and instantiates ResourceBase<DocumentResource> in this unit.
 */
#include "model/DocumentResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/UserResource.h"

namespace orchestrator {
namespace model {

const FieldTable<DocumentResource>& DocumentResource::fields()
{
    // A function-local static, built once on the first call and shared after that.
    static const FieldTable<DocumentResource> table(
        field("folder", &DocumentResource::m_folder), field("name", &DocumentResource::m_name),
        field("uid", &DocumentResource::m_uid), field("uploader", &DocumentResource::m_uploader));
    return table;
}

template class ResourceBase<DocumentResource>;

} // namespace model
} // namespace orchestrator
