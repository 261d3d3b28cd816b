#include "model/UserSignatureCertificateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserSignatureCertificateResource>& UserSignatureCertificateResource::fields()
{
    static const FieldTable<UserSignatureCertificateResource> table(
        field("certificate", &UserSignatureCertificateResource::m_Certificate),
        field("uid", &UserSignatureCertificateResource::m_Uid));
    return table;
}

web::json::value UserSignatureCertificateResource::toJson() const
{
    return fields().toJson(*this);
}

bool UserSignatureCertificateResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserSignatureCertificateResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserSignatureCertificateResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
