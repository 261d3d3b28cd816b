/*
 * Declares a request of three text fields (the certificate, an email and the user's uid), each
 * with its own is-set flag. The certificate is stored and returned as plain text; conversion to
 * JSON or multipart is inherited from the base through the table in the source file.
 */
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
    std::string getCertificate() const { return m_certificate.value; }
    void setCertificate(const std::string& value) { m_certificate.set(value); }
    bool certificateIsSet() const { return m_certificate.isSet; }
    void unsetCertificate() { m_certificate.unset(); }

    std::string getEmail() const { return m_email.value; }
    void setEmail(const std::string& value) { m_email.set(value); }
    bool emailIsSet() const { return m_email.isSet; }
    void unsetEmail() { m_email.unset(); }

    // Maps to the key userUid, not uid as in the user model.
    std::string getUserUid() const { return m_userUid.value; }
    void setUserUid(const std::string& value) { m_userUid.set(value); }
    bool userUidIsSet() const { return m_userUid.isSet; }
    void unsetUserUid() { m_userUid.unset(); }

private:
    friend class ResourceBase<UserSignatureCertificateRequest>;
    static const FieldTable<UserSignatureCertificateRequest>& fields();

    ModelField<std::string> m_certificate;
    ModelField<std::string> m_email;
    ModelField<std::string> m_userUid;
};

extern template class ResourceBase<UserSignatureCertificateRequest>;

} // namespace model
} // namespace orchestrator
