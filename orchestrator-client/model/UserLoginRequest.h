#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// The result of a FIDO2 assertion, sent to log in; every field is base64url text.
class UserLoginRequest : public ResourceBase<UserLoginRequest>
{
public:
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
    friend class ResourceBase<UserLoginRequest>;
    static const FieldTable<UserLoginRequest>& fields();

    ModelField<std::string> m_AuthenticatorData;
    ModelField<std::string> m_ClientDataJSON;
    ModelField<std::string> m_CredentialId;
    ModelField<std::string> m_Signature;
};

extern template class ResourceBase<UserLoginRequest>;

} // namespace model
} // namespace orchestrator
