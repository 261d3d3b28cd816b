#include "model/SessionReadyForLocationResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<SessionReadyForLocationResource>& SessionReadyForLocationResource::fields()
{
    static const FieldTable<SessionReadyForLocationResource> table(
        field("id", &SessionReadyForLocationResource::m_Id),
        field("name", &SessionReadyForLocationResource::m_Name),
        field("sessionId", &SessionReadyForLocationResource::m_SessionId));
    return table;
}

web::json::value SessionReadyForLocationResource::toJson() const
{
    return fields().toJson(*this);
}

bool SessionReadyForLocationResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void SessionReadyForLocationResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool SessionReadyForLocationResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
