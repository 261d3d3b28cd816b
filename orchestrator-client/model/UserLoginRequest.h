/*
 * Declares a login request of four text fields, each with its own is-set flag, converted to JSON
 * or multipart by the inherited base through the table in the source file. The values are stored
 * and returned as given; nothing here encodes or decodes them.
 */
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
    // Getters return copies of the strings, so callers cannot change the stored values through
    // them.
    std::string getAuthenticatorData() const { return m_authenticatorData.value; }
    void setAuthenticatorData(const std::string& value) { m_authenticatorData.set(value); }
    bool authenticatorDataIsSet() const { return m_authenticatorData.isSet; }
    void unsetAuthenticatorData() { m_authenticatorData.unset(); }

    std::string getClientDataJSON() const { return m_clientDataJSON.value; }
    void setClientDataJSON(const std::string& value) { m_clientDataJSON.set(value); }
    bool clientDataJSONIsSet() const { return m_clientDataJSON.isSet; }
    void unsetClientDataJSON() { m_clientDataJSON.unset(); }

    std::string getCredentialId() const { return m_credentialId.value; }
    void setCredentialId(const std::string& value) { m_credentialId.set(value); }
    bool credentialIdIsSet() const { return m_credentialId.isSet; }
    void unsetCredentialId() { m_credentialId.unset(); }

    std::string getSignature() const { return m_signature.value; }
    void setSignature(const std::string& value) { m_signature.set(value); }
    bool signatureIsSet() const { return m_signature.isSet; }
    void unsetSignature() { m_signature.unset(); }

private:
    // The base needs the private fields() table, hence the friendship.
    friend class ResourceBase<UserLoginRequest>;
    static const FieldTable<UserLoginRequest>& fields();

    ModelField<std::string> m_authenticatorData;
    ModelField<std::string> m_clientDataJSON;
    ModelField<std::string> m_credentialId;
    ModelField<std::string> m_signature;
};

// Uses the instantiation emitted in the source file instead of one per includer.
extern template class ResourceBase<UserLoginRequest>;

} // namespace model
} // namespace orchestrator
