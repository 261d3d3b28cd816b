#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// A new user: contact data, and the organisation and role chosen by their numbers.
class UserCreateRequest : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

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
    static const FieldTable<UserCreateRequest>& fields();

    ModelField<std::string> m_Email;
    ModelField<std::string> m_Name;
    ModelField<int64_t> m_OrganisationId;
    ModelField<int64_t> m_RoleId;
    ModelField<std::string> m_Telephone;
};

} // namespace model
} // namespace orchestrator
