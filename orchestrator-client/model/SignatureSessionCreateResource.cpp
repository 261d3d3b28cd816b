/*
 * Binds the jwt and sessionId keys to their members and instantiates the serialization base here,
 * next to the table.
 */
#include "model/SignatureSessionCreateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SignatureSessionCreateResource>& SignatureSessionCreateResource::fields()
{
    static const FieldTable<SignatureSessionCreateResource> table(
        field("jwt", &SignatureSessionCreateResource::m_jwt),
        field("sessionId", &SignatureSessionCreateResource::m_sessionId));
    return table;
}

template class ResourceBase<SignatureSessionCreateResource>;

} // namespace model
} // namespace orchestrator
