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
    std::string getEmail() const { return m_Email.value; }
    void setEmail(const std::string& value) { m_Email.set(value); }
    bool emailIsSet() const { return m_Email.isSet; }
    void unsetEmail() { m_Email.unset(); }

    bool isEnabled() const { return m_Enabled.value; }
    void setEnabled(bool value) { m_Enabled.set(value); }
    bool enabledIsSet() const { return m_Enabled.isSet; }
    void unsetEnabled() { m_Enabled.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    int64_t getOrganisationId() const { return m_OrganisationId.value; }
    void setOrganisationId(int64_t value) { m_OrganisationId.set(value); }
    bool organisationIdIsSet() const { return m_OrganisationId.isSet; }
    void unsetOrganisationId() { m_OrganisationId.unset(); }

    int64_t getRoleId() const { return m_RoleId.value; }
    void setRoleId(int64_t value) { m_RoleId.set(value); }
    bool roleIdIsSet() const { return m_RoleId.isSet; }
    void unsetRoleId() { m_RoleId.unset(); }

    std::string getTelephone() const { return m_Telephone.value; }
    void setTelephone(const std::string& value) { m_Telephone.set(value); }
    bool telephoneIsSet() const { return m_Telephone.isSet; }
    void unsetTelephone() { m_Telephone.unset(); }

private:
    friend class ResourceBase<UserUpdateRequest>;
    static const FieldTable<UserUpdateRequest>& fields();

    ModelField<std::string> m_Email;
    ModelField<bool> m_Enabled;
    ModelField<std::string> m_Name;
    ModelField<int64_t> m_OrganisationId;
    ModelField<int64_t> m_RoleId;
    ModelField<std::string> m_Telephone;
};

extern template class ResourceBase<UserUpdateRequest>;

} // namespace model
} // namespace orchestrator
