#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

class OrganisationResource;
class RoleResource;

// One user of the orchestrator.
class UserResource : public ResourceBase<UserResource>
{
public:
    bool isDownloadedDesktopApplication() const { return m_DownloadedDesktopApplication.value; }
    void setDownloadedDesktopApplication(bool value) { m_DownloadedDesktopApplication.set(value); }
    bool downloadedDesktopApplicationIsSet() const { return m_DownloadedDesktopApplication.isSet; }
    void unsetDownloadedDesktopApplication() { m_DownloadedDesktopApplication.unset(); }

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

    std::shared_ptr<OrganisationResource> getOrganisation() const { return m_Organisation.value; }
    void setOrganisation(const std::shared_ptr<OrganisationResource>& value) { m_Organisation.set(value); }
    bool organisationIsSet() const { return m_Organisation.isSet; }
    void unsetOrganisation() { m_Organisation.unset(); }

    bool isReadInstructions() const { return m_ReadInstructions.value; }
    void setReadInstructions(bool value) { m_ReadInstructions.set(value); }
    bool readInstructionsIsSet() const { return m_ReadInstructions.isSet; }
    void unsetReadInstructions() { m_ReadInstructions.unset(); }

    std::shared_ptr<RoleResource> getRole() const { return m_Role.value; }
    void setRole(const std::shared_ptr<RoleResource>& value) { m_Role.set(value); }
    bool roleIsSet() const { return m_Role.isSet; }
    void unsetRole() { m_Role.unset(); }

    bool isSignedDocument() const { return m_SignedDocument.value; }
    void setSignedDocument(bool value) { m_SignedDocument.set(value); }
    bool signedDocumentIsSet() const { return m_SignedDocument.isSet; }
    void unsetSignedDocument() { m_SignedDocument.unset(); }

    std::string getTelephone() const { return m_Telephone.value; }
    void setTelephone(const std::string& value) { m_Telephone.set(value); }
    bool telephoneIsSet() const { return m_Telephone.isSet; }
    void unsetTelephone() { m_Telephone.unset(); }

    std::string getUid() const { return m_Uid.value; }
    void setUid(const std::string& value) { m_Uid.set(value); }
    bool uidIsSet() const { return m_Uid.isSet; }
    void unsetUid() { m_Uid.unset(); }

private:
    friend class ResourceBase<UserResource>;
    static const FieldTable<UserResource>& fields();

    ModelField<bool> m_DownloadedDesktopApplication;
    ModelField<std::string> m_Email;
    ModelField<bool> m_Enabled;
    ModelField<std::string> m_Name;
    ModelField<std::shared_ptr<OrganisationResource>> m_Organisation;
    ModelField<bool> m_ReadInstructions;
    ModelField<std::shared_ptr<RoleResource>> m_Role;
    ModelField<bool> m_SignedDocument;
    ModelField<std::string> m_Telephone;
    ModelField<std::string> m_Uid;
};

extern template class ResourceBase<UserResource>;

} // namespace model
} // namespace orchestrator
