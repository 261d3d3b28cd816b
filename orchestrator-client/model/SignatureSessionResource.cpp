#include "model/SignatureSessionResource.h"

#include "model/DocumentResource.h"
#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SignatureSessionResource>& SignatureSessionResource::fields()
{
    static const FieldTable<SignatureSessionResource> table(
        field("completed", &SignatureSessionResource::m_Completed),
        field("document", &SignatureSessionResource::m_Document),
        field("token", &SignatureSessionResource::m_Token),
        field("validated", &SignatureSessionResource::m_Validated));
    return table;
}

template class ResourceBase<SignatureSessionResource>;

} // namespace model
} // namespace orchestrator
