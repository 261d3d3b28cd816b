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
    std::string getCertificate() const { return m_Certificate.value; }
    void setCertificate(const std::string& value) { m_Certificate.set(value); }
    bool certificateIsSet() const { return m_Certificate.isSet; }
    void unsetCertificate() { m_Certificate.unset(); }

    std::string getUid() const { return m_Uid.value; }
    void setUid(const std::string& value) { m_Uid.set(value); }
    bool uidIsSet() const { return m_Uid.isSet; }
    void unsetUid() { m_Uid.unset(); }

private:
    friend class ResourceBase<UserSignatureCertificateResource>;
    static const FieldTable<UserSignatureCertificateResource>& fields();

    ModelField<std::string> m_Certificate;
    ModelField<std::string> m_Uid;
};

extern template class ResourceBase<UserSignatureCertificateResource>;

} // namespace model
} // namespace orchestrator
