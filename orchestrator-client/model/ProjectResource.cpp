#include "model/ProjectResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/TrustResource.h"

namespace orchestrator {
namespace model {

const FieldTable<ProjectResource>& ProjectResource::fields()
{
    static const FieldTable<ProjectResource> table(
        field("folders", &ProjectResource::m_Folders),
        field("id", &ProjectResource::m_Id),
        field("name", &ProjectResource::m_Name),
        field("trust", &ProjectResource::m_Trust));
    return table;
}

template class ResourceBase<ProjectResource>;

} // namespace model
} // namespace orchestrator
