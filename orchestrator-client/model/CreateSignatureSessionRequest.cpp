/*
 * Defines the one-entry field table binding "documentUid" to m_documentUid, built on the first
 * call, and instantiates ResourceBase<CreateSignatureSessionRequest> here for the header's extern
 * template.
 */
#include "model/CreateSignatureSessionRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<CreateSignatureSessionRequest>& CreateSignatureSessionRequest::fields()
{
    static const FieldTable<CreateSignatureSessionRequest> table(
        field("documentUid", &CreateSignatureSessionRequest::m_documentUid));
    return table;
}

template class ResourceBase<CreateSignatureSessionRequest>;

} // namespace model
} // namespace orchestrator
