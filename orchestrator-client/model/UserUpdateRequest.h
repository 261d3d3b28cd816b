/*
 * Holds the optional fields of a request that changes an existing user. Each field is a ModelField
 * whose value and isSet flag are reached through four accessors. The private fields() table goes
 * to the ResourceBase base, which is befriended so that it can reach it.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// New data for an existing user; fields left unset are not sent.
class UserUpdateRequest : public ResourceBase<UserUpdateRequest>
{
public:
    // Getters return the stored value whether or not the field is set, so call the matching IsSet
    // method to tell an unset field from one set to an empty or zero value.
    std::string getEmail() const { return m_email.value; }
    void setEmail(const std::string& value) { m_email.set(value); }
    bool emailIsSet() const { return m_email.isSet; }
    void unsetEmail() { m_email.unset(); }

    bool isEnabled() const { return m_enabled.value; }
    void setEnabled(bool value) { m_enabled.set(value); }
    bool enabledIsSet() const { return m_enabled.isSet; }
    void unsetEnabled() { m_enabled.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    int64_t getOrganisationId() const { return m_organisationId.value; }
    void setOrganisationId(int64_t value) { m_organisationId.set(value); }
    bool organisationIdIsSet() const { return m_organisationId.isSet; }
    void unsetOrganisationId() { m_organisationId.unset(); }

    int64_t getRoleId() const { return m_roleId.value; }
    void setRoleId(int64_t value) { m_roleId.set(value); }
    bool roleIdIsSet() const { return m_roleId.isSet; }
    void unsetRoleId() { m_roleId.unset(); }

    std::string getTelephone() const { return m_telephone.value; }
    void setTelephone(const std::string& value) { m_telephone.set(value); }
    bool telephoneIsSet() const { return m_telephone.isSet; }
    void unsetTelephone() { m_telephone.unset(); }

private:
    friend class ResourceBase<UserUpdateRequest>;
    // Only ResourceBase can call this, through the friend declaration above.
    static const FieldTable<UserUpdateRequest>& fields();

    ModelField<std::string> m_email;
    ModelField<bool> m_enabled;
    ModelField<std::string> m_name;
    ModelField<int64_t> m_organisationId;
    ModelField<int64_t> m_roleId;
    ModelField<std::string> m_telephone;
};

// Stops every includer from instantiating the base implicitly, so one explicit instantiation
// definition must exist in the program.
extern template class ResourceBase<UserUpdateRequest>;

} // namespace model
} // namespace orchestrator
