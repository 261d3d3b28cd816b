#include "model/TrustResource.h"

#include "model/MemberField.h"
#include "model/OrganisationResource.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<TrustResource>& TrustResource::fields()
{
    static const FieldTable<TrustResource> table(
        field("id", &TrustResource::m_Id),
        field("name", &TrustResource::m_Name),
        field("organisation", &TrustResource::m_Organisation),
        field("projects", &TrustResource::m_Projects));
    return table;
}

template class ResourceBase<TrustResource>;

} // namespace model
} // namespace orchestrator
