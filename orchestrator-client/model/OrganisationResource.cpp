#include "model/OrganisationResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<OrganisationResource>& OrganisationResource::fields()
{
    static const FieldTable<OrganisationResource> table(
        field("address1", &OrganisationResource::m_Address1),
        field("address2", &OrganisationResource::m_Address2),
        field("city", &OrganisationResource::m_City),
        field("country", &OrganisationResource::m_Country),
        field("enabled", &OrganisationResource::m_Enabled),
        field("id", &OrganisationResource::m_Id),
        field("locality", &OrganisationResource::m_Locality),
        field("name", &OrganisationResource::m_Name),
        field("postalCode", &OrganisationResource::m_PostalCode),
        field("registrationNumber", &OrganisationResource::m_RegistrationNumber));
    return table;
}

template class ResourceBase<OrganisationResource>;

} // namespace model
} // namespace orchestrator
