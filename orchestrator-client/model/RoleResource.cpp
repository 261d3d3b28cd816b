#include "model/RoleResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<RoleResource>& RoleResource::fields()
{
    static const FieldTable<RoleResource> table(
        field("id", &RoleResource::m_Id),
        field("name", &RoleResource::m_Name),
        field("slug", &RoleResource::m_Slug));
    return table;
}

web::json::value RoleResource::toJson() const
{
    return fields().toJson(*this);
}

bool RoleResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void RoleResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool RoleResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
