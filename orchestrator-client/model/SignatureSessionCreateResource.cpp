#include "model/SignatureSessionCreateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SignatureSessionCreateResource>& SignatureSessionCreateResource::fields()
{
    static const FieldTable<SignatureSessionCreateResource> table(
        field("jwt", &SignatureSessionCreateResource::m_Jwt),
        field("sessionId", &SignatureSessionCreateResource::m_SessionId));
    return table;
}

web::json::value SignatureSessionCreateResource::toJson() const
{
    return fields().toJson(*this);
}

bool SignatureSessionCreateResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void SignatureSessionCreateResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool SignatureSessionCreateResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
