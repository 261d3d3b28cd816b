#include "model/FolderResource.h"

#include "model/MemberField.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<FolderResource>& FolderResource::fields()
{
    static const FieldTable<FolderResource> table(
        field("id", &FolderResource::m_Id),
        field("name", &FolderResource::m_Name),
        field("project", &FolderResource::m_Project));
    return table;
}

template class ResourceBase<FolderResource>;

} // namespace model
} // namespace orchestrator
