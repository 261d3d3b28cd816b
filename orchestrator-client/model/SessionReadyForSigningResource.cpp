#include "model/SessionReadyForSigningResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForSigningResource>& SessionReadyForSigningResource::fields()
{
    static const FieldTable<SessionReadyForSigningResource> table(
        field("id", &SessionReadyForSigningResource::m_Id),
        field("name", &SessionReadyForSigningResource::m_Name),
        field("sessionId", &SessionReadyForSigningResource::m_SessionId));
    return table;
}

web::json::value SessionReadyForSigningResource::toJson() const
{
    return fields().toJson(*this);
}

bool SessionReadyForSigningResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void SessionReadyForSigningResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool SessionReadyForSigningResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
