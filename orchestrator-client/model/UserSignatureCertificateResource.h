#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// One signing certificate of a user.
class UserSignatureCertificateResource : public ModelBase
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

    std::string getUid() const { return m_Uid.value; }
    void setUid(const std::string& value) { m_Uid.set(value); }
    bool uidIsSet() const { return m_Uid.isSet; }
    void unsetUid() { m_Uid.unset(); }

private:
    static const FieldTable<UserSignatureCertificateResource>& fields();

    ModelField<std::string> m_Certificate;
    ModelField<std::string> m_Uid;
};

} // namespace model
} // namespace orchestrator
