/*
 * Supplies the table that pairs each JSON name of OrganisationResource with its member field. It
 * also emits the one explicit instantiation of ResourceBase<OrganisationResource>, which the
 * extern template declaration in the header points every other includer to.
 */
#include "model/OrganisationResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<OrganisationResource>& OrganisationResource::fields()
{
    // As a function-local static, the table is built on the first call and then reused. C++11
    // guarantees that this construction runs once, even with concurrent first calls.
    static const FieldTable<OrganisationResource> table(
        field("address1", &OrganisationResource::m_address1), field("address2", &OrganisationResource::m_address2),
        field("city", &OrganisationResource::m_city), field("country", &OrganisationResource::m_country),
        field("enabled", &OrganisationResource::m_enabled), field("id", &OrganisationResource::m_id),
        field("locality", &OrganisationResource::m_locality), field("name", &OrganisationResource::m_name),
        field("postalCode", &OrganisationResource::m_postalCode),
        field("registrationNumber", &OrganisationResource::m_registrationNumber));
    return table;
}

template class ResourceBase<OrganisationResource>;

} // namespace model
} // namespace orchestrator
