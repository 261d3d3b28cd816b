/*
 * Declares the FIDO2 parameter set as twelve ModelField members, each with a getter, a setter, a
 * set-flag query and an unset. Most members travel as strings, credentials is a list of strings,
 * and rk and uv are booleans. Conversion to and from JSON and form data goes through the private
 * fields() table, which only the class and its friend ResourceBase<FIDO2ParametersResource> can
 * reach.
 */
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
    std::string getAttestation() const { return m_attestation.value; }
    void setAttestation(const std::string& value) { m_attestation.set(value); }
    bool attestationIsSet() const { return m_attestation.isSet; }
    void unsetAttestation() { m_attestation.unset(); }

    std::string getAuthenticator() const { return m_authenticator.value; }
    void setAuthenticator(const std::string& value) { m_authenticator.set(value); }
    bool authenticatorIsSet() const { return m_authenticator.isSet; }
    void unsetAuthenticator() { m_authenticator.unset(); }

    std::string getChallenge() const { return m_challenge.value; }
    void setChallenge(const std::string& value) { m_challenge.set(value); }
    bool challengeIsSet() const { return m_challenge.isSet; }
    void unsetChallenge() { m_challenge.unset(); }

    // Unlike the other getters, this one hands out a writable reference and so needs a non-const
    // object. Changing the list through it leaves credentialsIsSet() as it was, and the table's
    // toJson leaves out a list whose flag is clear.
    std::vector<std::string>& getCredentials() { return m_credentials.value; }
    void setCredentials(const std::vector<std::string>& value) { m_credentials.set(value); }
    bool credentialsIsSet() const { return m_credentials.isSet; }
    void unsetCredentials() { m_credentials.unset(); }

    std::string getOrigin() const { return m_origin.value; }
    void setOrigin(const std::string& value) { m_origin.set(value); }
    bool originIsSet() const { return m_origin.isSet; }
    void unsetOrigin() { m_origin.unset(); }

    // Returns the stored bool whether or not rkIsSet(), so false can mean either false or never
    // sent.
    bool isRk() const { return m_rk.value; }
    void setRk(bool value) { m_rk.set(value); }
    bool rkIsSet() const { return m_rk.isSet; }
    void unsetRk() { m_rk.unset(); }

    // Like the other string members, a non-string JSON value such as 5 is stored as an empty
    // string and still marks the field set.
    std::string getRpId() const { return m_rpId.value; }
    void setRpId(const std::string& value) { m_rpId.set(value); }
    bool rpIdIsSet() const { return m_rpId.isSet; }
    void unsetRpId() { m_rpId.unset(); }

    std::string getRpName() const { return m_rpName.value; }
    void setRpName(const std::string& value) { m_rpName.set(value); }
    bool rpNameIsSet() const { return m_rpName.isSet; }
    void unsetRpName() { m_rpName.unset(); }

    std::string getUserDisplayName() const { return m_userDisplayName.value; }
    void setUserDisplayName(const std::string& value) { m_userDisplayName.set(value); }
    bool userDisplayNameIsSet() const { return m_userDisplayName.isSet; }
    void unsetUserDisplayName() { m_userDisplayName.unset(); }

    std::string getUserId() const { return m_userId.value; }
    void setUserId(const std::string& value) { m_userId.set(value); }
    bool userIdIsSet() const { return m_userId.isSet; }
    void unsetUserId() { m_userId.unset(); }

    std::string getUserName() const { return m_userName.value; }
    void setUserName(const std::string& value) { m_userName.set(value); }
    bool userNameIsSet() const { return m_userName.isSet; }
    void unsetUserName() { m_userName.unset(); }

    bool isUv() const { return m_uv.value; }
    void setUv(bool value) { m_uv.set(value); }
    bool uvIsSet() const { return m_uv.isSet; }
    void unsetUv() { m_uv.unset(); }

private:
    friend class ResourceBase<FIDO2ParametersResource>;
    static const FieldTable<FIDO2ParametersResource>& fields();

    ModelField<std::string> m_attestation;
    ModelField<std::string> m_authenticator;
    ModelField<std::string> m_challenge;
    ModelField<std::vector<std::string>> m_credentials;
    ModelField<std::string> m_origin;
    // Read from JSON, anything but a boolean, such as the string "true", stores false, raises the
    // flag and makes the whole read report failure.
    ModelField<bool> m_rk;
    ModelField<std::string> m_rpId;
    ModelField<std::string> m_rpName;
    ModelField<std::string> m_userDisplayName;
    ModelField<std::string> m_userId;
    ModelField<std::string> m_userName;
    ModelField<bool> m_uv;
};

// Keeps other units from instantiating ResourceBase<FIDO2ParametersResource>; its single instance
// is made in FIDO2ParametersResource.cpp.
extern template class ResourceBase<FIDO2ParametersResource>;

} // namespace model
} // namespace orchestrator
