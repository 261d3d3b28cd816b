/*
 * Binds the trust's four keys to its members and instantiates the serialization base here, where
 * the organisation and project types are complete as the table needs.
 */
#include "model/TrustResource.h"

#include "model/MemberField.h"
#include "model/OrganisationResource.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<TrustResource>& TrustResource::fields()
{
    static const FieldTable<TrustResource> table(
        field("id", &TrustResource::m_id), field("name", &TrustResource::m_name),
        field("organisation", &TrustResource::m_organisation), field("projects", &TrustResource::m_projects));
    return table;
}

template class ResourceBase<TrustResource>;

} // namespace model
} // namespace orchestrator
