#include "model/LoginResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<LoginResource>& LoginResource::fields()
{
    static const FieldTable<LoginResource> table(
        field("authorities", &LoginResource::m_Authorities),
        field("email", &LoginResource::m_Email),
        field("name", &LoginResource::m_Name),
        field("token", &LoginResource::m_Token),
        field("uid", &LoginResource::m_Uid));
    return table;
}

web::json::value LoginResource::toJson() const
{
    return fields().toJson(*this);
}

bool LoginResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void LoginResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool LoginResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
