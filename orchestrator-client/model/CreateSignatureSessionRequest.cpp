#include "model/CreateSignatureSessionRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<CreateSignatureSessionRequest>& CreateSignatureSessionRequest::fields()
{
    static const FieldTable<CreateSignatureSessionRequest> table(field("documentUid", &CreateSignatureSessionRequest::m_DocumentUid));
    return table;
}

web::json::value CreateSignatureSessionRequest::toJson() const
{
    return fields().toJson(*this);
}

bool CreateSignatureSessionRequest::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void CreateSignatureSessionRequest::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool CreateSignatureSessionRequest::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
