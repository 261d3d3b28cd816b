#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>
#include <vector>

namespace orchestrator {
namespace model {

// What the client needs to ask a FIDO2 authenticator for an assertion for one user.
class FIDO2ParametersResource : public ResourceBase<FIDO2ParametersResource>
{
public:
    std::string getAttestation() const { return m_Attestation.value; }
    void setAttestation(const std::string& value) { m_Attestation.set(value); }
    bool attestationIsSet() const { return m_Attestation.isSet; }
    void unsetAttestation() { m_Attestation.unset(); }

    std::string getAuthenticator() const { return m_Authenticator.value; }
    void setAuthenticator(const std::string& value) { m_Authenticator.set(value); }
    bool authenticatorIsSet() const { return m_Authenticator.isSet; }
    void unsetAuthenticator() { m_Authenticator.unset(); }

    std::string getChallenge() const { return m_Challenge.value; }
    void setChallenge(const std::string& value) { m_Challenge.set(value); }
    bool challengeIsSet() const { return m_Challenge.isSet; }
    void unsetChallenge() { m_Challenge.unset(); }

    std::vector<std::string>& getCredentials() { return m_Credentials.value; }
    void setCredentials(const std::vector<std::string>& value) { m_Credentials.set(value); }
    bool credentialsIsSet() const { return m_Credentials.isSet; }
    void unsetCredentials() { m_Credentials.unset(); }

    std::string getOrigin() const { return m_Origin.value; }
    void setOrigin(const std::string& value) { m_Origin.set(value); }
    bool originIsSet() const { return m_Origin.isSet; }
    void unsetOrigin() { m_Origin.unset(); }

    bool isRk() const { return m_Rk.value; }
    void setRk(bool value) { m_Rk.set(value); }
    bool rkIsSet() const { return m_Rk.isSet; }
    void unsetRk() { m_Rk.unset(); }

    std::string getRpId() const { return m_RpId.value; }
    void setRpId(const std::string& value) { m_RpId.set(value); }
    bool rpIdIsSet() const { return m_RpId.isSet; }
    void unsetRpId() { m_RpId.unset(); }

    std::string getRpName() const { return m_RpName.value; }
    void setRpName(const std::string& value) { m_RpName.set(value); }
    bool rpNameIsSet() const { return m_RpName.isSet; }
    void unsetRpName() { m_RpName.unset(); }

    std::string getUserDisplayName() const { return m_UserDisplayName.value; }
    void setUserDisplayName(const std::string& value) { m_UserDisplayName.set(value); }
    bool userDisplayNameIsSet() const { return m_UserDisplayName.isSet; }
    void unsetUserDisplayName() { m_UserDisplayName.unset(); }

    std::string getUserId() const { return m_UserId.value; }
    void setUserId(const std::string& value) { m_UserId.set(value); }
    bool userIdIsSet() const { return m_UserId.isSet; }
    void unsetUserId() { m_UserId.unset(); }

    std::string getUserName() const { return m_UserName.value; }
    void setUserName(const std::string& value) { m_UserName.set(value); }
    bool userNameIsSet() const { return m_UserName.isSet; }
    void unsetUserName() { m_UserName.unset(); }

    bool isUv() const { return m_Uv.value; }
    void setUv(bool value) { m_Uv.set(value); }
    bool uvIsSet() const { return m_Uv.isSet; }
    void unsetUv() { m_Uv.unset(); }

private:
    friend class ResourceBase<FIDO2ParametersResource>;
    static const FieldTable<FIDO2ParametersResource>& fields();

    ModelField<std::string> m_Attestation;
    ModelField<std::string> m_Authenticator;
    ModelField<std::string> m_Challenge;
    ModelField<std::vector<std::string>> m_Credentials;
    ModelField<std::string> m_Origin;
    ModelField<bool> m_Rk;
    ModelField<std::string> m_RpId;
    ModelField<std::string> m_RpName;
    ModelField<std::string> m_UserDisplayName;
    ModelField<std::string> m_UserId;
    ModelField<std::string> m_UserName;
    ModelField<bool> m_Uv;
};

extern template class ResourceBase<FIDO2ParametersResource>;

} // namespace model
} // namespace orchestrator
