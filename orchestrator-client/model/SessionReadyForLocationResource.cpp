#include "model/SessionReadyForLocationResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForLocationResource>& SessionReadyForLocationResource::fields()
{
    static const FieldTable<SessionReadyForLocationResource> table(
        field("id", &SessionReadyForLocationResource::m_Id),
        field("name", &SessionReadyForLocationResource::m_Name),
        field("sessionId", &SessionReadyForLocationResource::m_SessionId));
    return table;
}

template class ResourceBase<SessionReadyForLocationResource>;

} // namespace model
} // namespace orchestrator
