#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// A new user: contact data, and the organisation and role chosen by their numbers.
class UserCreateRequest : public ResourceBase<UserCreateRequest>
{
public:
    std::string getEmail() const { return m_Email.value; }
    void setEmail(const std::string& value) { m_Email.set(value); }
    bool emailIsSet() const { return m_Email.isSet; }
    void unsetEmail() { m_Email.unset(); }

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
    friend class ResourceBase<UserCreateRequest>;
    static const FieldTable<UserCreateRequest>& fields();

    ModelField<std::string> m_Email;
    ModelField<std::string> m_Name;
    ModelField<int64_t> m_OrganisationId;
    ModelField<int64_t> m_RoleId;
    ModelField<std::string> m_Telephone;
};

extern template class ResourceBase<UserCreateRequest>;

} // namespace model
} // namespace orchestrator
