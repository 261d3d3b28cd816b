#include "model/DocumentResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/UserResource.h"

namespace orchestrator {
namespace model {

const FieldTable<DocumentResource>& DocumentResource::fields()
{
    static const FieldTable<DocumentResource> table(
        field("folder", &DocumentResource::m_Folder),
        field("name", &DocumentResource::m_Name),
        field("uid", &DocumentResource::m_Uid),
        field("uploader", &DocumentResource::m_Uploader));
    return table;
}

template class ResourceBase<DocumentResource>;

} // namespace model
} // namespace orchestrator
