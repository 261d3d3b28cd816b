/*
 * Maps the project's four wire keys to its members and instantiates its serialization base here,
 * where the folder and trust types are complete as the table needs.
 */
#include "model/ProjectResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/TrustResource.h"

namespace orchestrator {
namespace model {

const FieldTable<ProjectResource>& ProjectResource::fields()
{
    // Built on the first call and reused after that; C++11 makes that first construction
    // thread-safe.
    static const FieldTable<ProjectResource> table(
        field("folders", &ProjectResource::m_folders), field("id", &ProjectResource::m_id),
        field("name", &ProjectResource::m_name), field("trust", &ProjectResource::m_trust));
    return table;
}

template class ResourceBase<ProjectResource>;

} // namespace model
} // namespace orchestrator
