#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// Asks for a new signature session over one document, for the user the request is authorised as.
class CreateSignatureSessionRequest : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getDocumentUid() const { return m_DocumentUid.value; }
    void setDocumentUid(const std::string& value) { m_DocumentUid.set(value); }
    bool documentUidIsSet() const { return m_DocumentUid.isSet; }
    void unsetDocumentUid() { m_DocumentUid.unset(); }

private:
    static const FieldTable<CreateSignatureSessionRequest>& fields();

    ModelField<std::string> m_DocumentUid;
};

} // namespace model
} // namespace orchestrator
