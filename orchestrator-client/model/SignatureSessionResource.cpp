/*
 * Binds the completed, document, token and validated keys to the members and instantiates the
 * serialization base in this file. The document header is included here because the table needs
 * the complete document type, which the header only forward-declares.
 */
#include "model/SignatureSessionResource.h"

#include "model/DocumentResource.h"
#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SignatureSessionResource>& SignatureSessionResource::fields()
{
    static const FieldTable<SignatureSessionResource> table(field("completed", &SignatureSessionResource::m_completed),
                                                            field("document", &SignatureSessionResource::m_document),
                                                            field("token", &SignatureSessionResource::m_token),
                                                            field("validated", &SignatureSessionResource::m_validated));
    return table;
}

template class ResourceBase<SignatureSessionResource>;

} // namespace model
} // namespace orchestrator
