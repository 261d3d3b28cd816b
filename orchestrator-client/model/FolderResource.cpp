/*
 * Builds FolderResource's field table for the keys id, name and project, and instantiates
 * ResourceBase<FolderResource> in this unit.
 */
#include "model/FolderResource.h"

#include "model/MemberField.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<FolderResource>& FolderResource::fields()
{
    // A function-local static, built once on the first call and shared after that.
    static const FieldTable<FolderResource> table(field("id", &FolderResource::m_id),
                                                  field("name", &FolderResource::m_name),
                                                  field("project", &FolderResource::m_project));
    return table;
}

template class ResourceBase<FolderResource>;

} // namespace model
} // namespace orchestrator
