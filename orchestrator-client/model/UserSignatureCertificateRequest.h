#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// A user's certificate signing request, uploaded as text.
class UserSignatureCertificateRequest : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getCertificate() const { return m_Certificate.value; }
    void setCertificate(const std::string& value) { m_Certificate.set(value); }
    bool certificateIsSet() const { return m_Certificate.isSet; }
    void unsetCertificate() { m_Certificate.unset(); }

    std::string getEmail() const { return m_Email.value; }
    void setEmail(const std::string& value) { m_Email.set(value); }
    bool emailIsSet() const { return m_Email.isSet; }
    void unsetEmail() { m_Email.unset(); }

    std::string getUserUid() const { return m_UserUid.value; }
    void setUserUid(const std::string& value) { m_UserUid.set(value); }
    bool userUidIsSet() const { return m_UserUid.isSet; }
    void unsetUserUid() { m_UserUid.unset(); }

private:
    static const FieldTable<UserSignatureCertificateRequest>& fields();

    ModelField<std::string> m_Certificate;
    ModelField<std::string> m_Email;
    ModelField<std::string> m_UserUid;
};

} // namespace model
} // namespace orchestrator
