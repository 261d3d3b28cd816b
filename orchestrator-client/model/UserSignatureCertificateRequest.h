#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// A user's certificate signing request, uploaded as text.
class UserSignatureCertificateRequest : public ResourceBase<UserSignatureCertificateRequest>
{
public:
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
    friend class ResourceBase<UserSignatureCertificateRequest>;
    static const FieldTable<UserSignatureCertificateRequest>& fields();

    ModelField<std::string> m_Certificate;
    ModelField<std::string> m_Email;
    ModelField<std::string> m_UserUid;
};

extern template class ResourceBase<UserSignatureCertificateRequest>;

} // namespace model
} // namespace orchestrator
