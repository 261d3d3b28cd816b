#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// The result of a FIDO2 assertion, sent to log in; every field is base64url text.
class UserLoginRequest : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getAuthenticatorData() const { return m_AuthenticatorData.value; }
    void setAuthenticatorData(const std::string& value) { m_AuthenticatorData.set(value); }
    bool authenticatorDataIsSet() const { return m_AuthenticatorData.isSet; }
    void unsetAuthenticatorData() { m_AuthenticatorData.unset(); }

    std::string getClientDataJSON() const { return m_ClientDataJSON.value; }
    void setClientDataJSON(const std::string& value) { m_ClientDataJSON.set(value); }
    bool clientDataJSONIsSet() const { return m_ClientDataJSON.isSet; }
    void unsetClientDataJSON() { m_ClientDataJSON.unset(); }

    std::string getCredentialId() const { return m_CredentialId.value; }
    void setCredentialId(const std::string& value) { m_CredentialId.set(value); }
    bool credentialIdIsSet() const { return m_CredentialId.isSet; }
    void unsetCredentialId() { m_CredentialId.unset(); }

    std::string getSignature() const { return m_Signature.value; }
    void setSignature(const std::string& value) { m_Signature.set(value); }
    bool signatureIsSet() const { return m_Signature.isSet; }
    void unsetSignature() { m_Signature.unset(); }

private:
    static const FieldTable<UserLoginRequest>& fields();

    ModelField<std::string> m_AuthenticatorData;
    ModelField<std::string> m_ClientDataJSON;
    ModelField<std::string> m_CredentialId;
    ModelField<std::string> m_Signature;
};

} // namespace model
} // namespace orchestrator
