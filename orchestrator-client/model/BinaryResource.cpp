#include "model/BinaryResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<BinaryResource>& BinaryResource::fields()
{
    static const FieldTable<BinaryResource> table(field("data", &BinaryResource::m_Data));
    return table;
}

web::json::value BinaryResource::toJson() const
{
    return fields().toJson(*this);
}

bool BinaryResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void BinaryResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool BinaryResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
