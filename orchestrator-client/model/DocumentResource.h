/*
 * Declares DocumentResource as four ModelField members, each with a getter, a setter, a set-flag
 * query and an unset. Folder and uploader are held by shared pointer, so forward declarations are
 * enough here, and the getters return pointers to the same objects the document holds. Conversion
 * goes through the private fields() table, which only the class and its friend
 * ResourceBase<DocumentResource> can reach.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

class FolderResource;
class UserResource;

// The document of a signature session, with its uploader and the folder that holds it.
class DocumentResource : public ResourceBase<DocumentResource>
{
public:
    // Reads the value without looking at the flag, so check folderIsSet() to tell a folder that
    // was sent from none.
    std::shared_ptr<FolderResource> getFolder() const { return m_folder.value; }
    void setFolder(const std::shared_ptr<FolderResource>& value) { m_folder.set(value); }
    bool folderIsSet() const { return m_folder.isSet; }
    void unsetFolder() { m_folder.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::string getUid() const { return m_uid.value; }
    void setUid(const std::string& value) { m_uid.set(value); }
    bool uidIsSet() const { return m_uid.isSet; }
    void unsetUid() { m_uid.unset(); }

    std::shared_ptr<UserResource> getUploader() const { return m_uploader.value; }
    void setUploader(const std::shared_ptr<UserResource>& value) { m_uploader.set(value); }
    bool uploaderIsSet() const { return m_uploader.isSet; }
    void unsetUploader() { m_uploader.unset(); }

private:
    friend class ResourceBase<DocumentResource>;
    static const FieldTable<DocumentResource>& fields();

    ModelField<std::shared_ptr<FolderResource>> m_folder;
    ModelField<std::string> m_name;
    ModelField<std::string> m_uid;
    ModelField<std::shared_ptr<UserResource>> m_uploader;
};

extern template class ResourceBase<DocumentResource>;

} // namespace model
} // namespace orchestrator
