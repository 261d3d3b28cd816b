/*
 * Gives BinaryResource its field table, with one entry binding "data" to m_data, and instantiates
 * its ResourceBase code here.
 */
#include "model/BinaryResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<BinaryResource>& BinaryResource::fields()
{
    static const FieldTable<BinaryResource> table(field("data", &BinaryResource::m_data));
    return table;
}

template class ResourceBase<BinaryResource>;

} // namespace model
} // namespace orchestrator
