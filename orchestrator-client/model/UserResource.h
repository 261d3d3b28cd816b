/*
 * Declares a user model of ten fields: four flags, four strings, and shared organisation and role
 * objects. Each field pairs a value with an is-set flag, read through the matching IsSet test and
 * cleared with unset. The organisation and role types are forward-declared, which keeps their
 * headers out of includers. JSON and multipart conversion is inherited from the base, which walks
 * the table in the source file.
 */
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
    // Flag getters use an is prefix; a false result does not tell whether the flag was ever set,
    // so use the IsSet test for that.
    bool isDownloadedDesktopApplication() const { return m_downloadedDesktopApplication.value; }
    void setDownloadedDesktopApplication(bool value) { m_downloadedDesktopApplication.set(value); }
    bool downloadedDesktopApplicationIsSet() const { return m_downloadedDesktopApplication.isSet; }
    void unsetDownloadedDesktopApplication() { m_downloadedDesktopApplication.unset(); }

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

    // Returns a shared pointer, so the organisation is shared with this user, not copied.
    std::shared_ptr<OrganisationResource> getOrganisation() const { return m_organisation.value; }
    void setOrganisation(const std::shared_ptr<OrganisationResource>& value) { m_organisation.set(value); }
    bool organisationIsSet() const { return m_organisation.isSet; }
    void unsetOrganisation() { m_organisation.unset(); }

    bool isReadInstructions() const { return m_readInstructions.value; }
    void setReadInstructions(bool value) { m_readInstructions.set(value); }
    bool readInstructionsIsSet() const { return m_readInstructions.isSet; }
    void unsetReadInstructions() { m_readInstructions.unset(); }

    // The role is shared the same way as the organisation; changes made through the returned role
    // are seen by this user too.
    std::shared_ptr<RoleResource> getRole() const { return m_role.value; }
    void setRole(const std::shared_ptr<RoleResource>& value) { m_role.set(value); }
    bool roleIsSet() const { return m_role.isSet; }
    void unsetRole() { m_role.unset(); }

    bool isSignedDocument() const { return m_signedDocument.value; }
    void setSignedDocument(bool value) { m_signedDocument.set(value); }
    bool signedDocumentIsSet() const { return m_signedDocument.isSet; }
    void unsetSignedDocument() { m_signedDocument.unset(); }

    std::string getTelephone() const { return m_telephone.value; }
    void setTelephone(const std::string& value) { m_telephone.set(value); }
    bool telephoneIsSet() const { return m_telephone.isSet; }
    void unsetTelephone() { m_telephone.unset(); }

    // The uid is text, unlike the numeric ids of the other models.
    std::string getUid() const { return m_uid.value; }
    void setUid(const std::string& value) { m_uid.set(value); }
    bool uidIsSet() const { return m_uid.isSet; }
    void unsetUid() { m_uid.unset(); }

private:
    // Gives the base access to the private table.
    friend class ResourceBase<UserResource>;
    static const FieldTable<UserResource>& fields();

    ModelField<bool> m_downloadedDesktopApplication;
    ModelField<std::string> m_email;
    ModelField<bool> m_enabled;
    ModelField<std::string> m_name;
    ModelField<std::shared_ptr<OrganisationResource>> m_organisation;
    ModelField<bool> m_readInstructions;
    ModelField<std::shared_ptr<RoleResource>> m_role;
    ModelField<bool> m_signedDocument;
    ModelField<std::string> m_telephone;
    ModelField<std::string> m_uid;
};

// Pairs with the explicit instantiation in the source file.
extern template class ResourceBase<UserResource>;

} // namespace model
} // namespace orchestrator
