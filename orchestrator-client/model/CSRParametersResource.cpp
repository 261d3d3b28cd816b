/*
 * Defines the field table of CSRParametersResource, with "alias" bound to m_alias and "dn" to
 * m_dn, built once on the first call, and instantiates ResourceBase for it here.
 */
#include "model/CSRParametersResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<CSRParametersResource>& CSRParametersResource::fields()
{
    static const FieldTable<CSRParametersResource> table(field("alias", &CSRParametersResource::m_alias),
                                                         field("dn", &CSRParametersResource::m_dn));
    return table;
}

template class ResourceBase<CSRParametersResource>;

} // namespace model
} // namespace orchestrator
