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

web::json::value SignatureSessionResource::toJson() const
{
    return fields().toJson(*this);
}

bool SignatureSessionResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void SignatureSessionResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool SignatureSessionResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
