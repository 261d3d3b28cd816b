#include "model/SessionReadyForSigningResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForSigningResource>& SessionReadyForSigningResource::fields()
{
    static const FieldTable<SessionReadyForSigningResource> table(
        field("id", &SessionReadyForSigningResource::m_Id),
        field("name", &SessionReadyForSigningResource::m_Name),
        field("sessionId", &SessionReadyForSigningResource::m_SessionId));
    return table;
}

template class ResourceBase<SessionReadyForSigningResource>;

} // namespace model
} // namespace orchestrator
