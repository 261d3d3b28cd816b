/*
 * Maps the id, name and sessionId keys to their members and instantiates the serialization base
 * here; the key strings, not the member names, fix the wire format.
 */
#include "model/SessionReadyForLocationResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForLocationResource>& SessionReadyForLocationResource::fields()
{
    static const FieldTable<SessionReadyForLocationResource> table(
        field("id", &SessionReadyForLocationResource::m_id), field("name", &SessionReadyForLocationResource::m_name),
        field("sessionId", &SessionReadyForLocationResource::m_sessionId));
    return table;
}

template class ResourceBase<SessionReadyForLocationResource>;

} // namespace model
} // namespace orchestrator
