/*
 * Binds the id, name and sessionId keys to the members and instantiates the serialization base in
 * this file, where the table is defined.
 */
#include "model/SessionReadyForSigningResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForSigningResource>& SessionReadyForSigningResource::fields()
{
    static const FieldTable<SessionReadyForSigningResource> table(
        field("id", &SessionReadyForSigningResource::m_id), field("name", &SessionReadyForSigningResource::m_name),
        field("sessionId", &SessionReadyForSigningResource::m_sessionId));
    return table;
}

template class ResourceBase<SessionReadyForSigningResource>;

} // namespace model
} // namespace orchestrator
