/*
 * Declares a request model with three text fields and two numeric references, each tracked by its
 * own is-set flag. The organisation and role are carried only as numbers, so no other model header
 * is needed. The inherited base turns the fields into JSON or multipart through the table in the
 * source file.
 */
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
    std::string getEmail() const { return m_email.value; }
    void setEmail(const std::string& value) { m_email.set(value); }
    bool emailIsSet() const { return m_email.isSet; }
    void unsetEmail() { m_email.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    // Holds a number only; the organisation itself is not part of this model.
    int64_t getOrganisationId() const { return m_organisationId.value; }
    void setOrganisationId(int64_t value) { m_organisationId.set(value); }
    bool organisationIdIsSet() const { return m_organisationId.isSet; }
    void unsetOrganisationId() { m_organisationId.unset(); }

    // Likewise a bare number, with no role object attached.
    int64_t getRoleId() const { return m_roleId.value; }
    void setRoleId(int64_t value) { m_roleId.set(value); }
    bool roleIdIsSet() const { return m_roleId.isSet; }
    void unsetRoleId() { m_roleId.unset(); }

    std::string getTelephone() const { return m_telephone.value; }
    void setTelephone(const std::string& value) { m_telephone.set(value); }
    bool telephoneIsSet() const { return m_telephone.isSet; }
    void unsetTelephone() { m_telephone.unset(); }

private:
    // Lets the base call the private table.
    friend class ResourceBase<UserCreateRequest>;
    static const FieldTable<UserCreateRequest>& fields();

    ModelField<std::string> m_email;
    ModelField<std::string> m_name;
    ModelField<int64_t> m_organisationId;
    ModelField<int64_t> m_roleId;
    ModelField<std::string> m_telephone;
};

extern template class ResourceBase<UserCreateRequest>;

} // namespace model
} // namespace orchestrator
