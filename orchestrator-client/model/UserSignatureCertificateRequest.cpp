#include "model/UserSignatureCertificateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserSignatureCertificateRequest>& UserSignatureCertificateRequest::fields()
{
    static const FieldTable<UserSignatureCertificateRequest> table(
        field("certificate", &UserSignatureCertificateRequest::m_Certificate),
        field("email", &UserSignatureCertificateRequest::m_Email),
        field("userUid", &UserSignatureCertificateRequest::m_UserUid));
    return table;
}

web::json::value UserSignatureCertificateRequest::toJson() const
{
    return fields().toJson(*this);
}

bool UserSignatureCertificateRequest::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void UserSignatureCertificateRequest::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool UserSignatureCertificateRequest::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
