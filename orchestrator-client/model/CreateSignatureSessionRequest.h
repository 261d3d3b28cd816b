#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// Asks for a new signature session over one document, for the user the request is authorised as.
class CreateSignatureSessionRequest : public ResourceBase<CreateSignatureSessionRequest>
{
public:
    std::string getDocumentUid() const { return m_documentUid.value; }
    void setDocumentUid(const std::string& value) { m_documentUid.set(value); }
    bool documentUidIsSet() const { return m_documentUid.isSet; }
    void unsetDocumentUid() { m_documentUid.unset(); }

private:
    friend class ResourceBase<CreateSignatureSessionRequest>;
    static const FieldTable<CreateSignatureSessionRequest>& fields();

    ModelField<std::string> m_documentUid;
};

extern template class ResourceBase<CreateSignatureSessionRequest>;

} // namespace model
} // namespace orchestrator
