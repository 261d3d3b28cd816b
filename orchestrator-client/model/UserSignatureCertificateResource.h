/*
 * Declares a two-field certificate model, holding the certificate text and its uid, each with an
 * is-set flag and serialized by the inherited base.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// One signing certificate of a user.
class UserSignatureCertificateResource : public ResourceBase<UserSignatureCertificateResource>
{
public:
    std::string getCertificate() const { return m_certificate.value; }
    void setCertificate(const std::string& value) { m_certificate.set(value); }
    bool certificateIsSet() const { return m_certificate.isSet; }
    void unsetCertificate() { m_certificate.unset(); }

    // The wire key is uid here; the request model sends userUid instead.
    std::string getUid() const { return m_uid.value; }
    void setUid(const std::string& value) { m_uid.set(value); }
    bool uidIsSet() const { return m_uid.isSet; }
    void unsetUid() { m_uid.unset(); }

private:
    // Lets the base read the private table.
    friend class ResourceBase<UserSignatureCertificateResource>;
    static const FieldTable<UserSignatureCertificateResource>& fields();

    ModelField<std::string> m_certificate;
    ModelField<std::string> m_uid;
};

extern template class ResourceBase<UserSignatureCertificateResource>;

} // namespace model
} // namespace orchestrator
