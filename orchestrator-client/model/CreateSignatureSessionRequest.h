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
    std::string getDocumentUid() const { return m_DocumentUid.value; }
    void setDocumentUid(const std::string& value) { m_DocumentUid.set(value); }
    bool documentUidIsSet() const { return m_DocumentUid.isSet; }
    void unsetDocumentUid() { m_DocumentUid.unset(); }

private:
    friend class ResourceBase<CreateSignatureSessionRequest>;
    static const FieldTable<CreateSignatureSessionRequest>& fields();

    ModelField<std::string> m_DocumentUid;
};

extern template class ResourceBase<CreateSignatureSessionRequest>;

} // namespace model
} // namespace orchestrator
