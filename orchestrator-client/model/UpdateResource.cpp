#include "model/UpdateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UpdateResource>& UpdateResource::fields()
{
    static const FieldTable<UpdateResource> table(
        field("required", &UpdateResource::m_Required),
        field("url", &UpdateResource::m_Url));
    return table;
}

web::json::value UpdateResource::toJson() const
{
    return fields().toJson(*this);
}

bool UpdateResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UpdateResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UpdateResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
