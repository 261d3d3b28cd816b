/*
 * Supplies the table that maps data, pageNumber and pageSize to their members, and emits the
 * explicit instantiation of ResourceBase<PaginationResourceUserResource>. UserResource.h is
 * included because converting the data list needs the complete type.
 */
#include "model/PaginationResourceUserResource.h"

#include "model/MemberField.h"
#include "model/UserResource.h"

namespace orchestrator {
namespace model {

const FieldTable<PaginationResourceUserResource>& PaginationResourceUserResource::fields()
{
    static const FieldTable<PaginationResourceUserResource> table(
        field("data", &PaginationResourceUserResource::m_data),
        field("pageNumber", &PaginationResourceUserResource::m_pageNumber),
        field("pageSize", &PaginationResourceUserResource::m_pageSize));
    return table;
}

template class ResourceBase<PaginationResourceUserResource>;

} // namespace model
} // namespace orchestrator
