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
    std::shared_ptr<FolderResource> getFolder() const { return m_Folder.value; }
    void setFolder(const std::shared_ptr<FolderResource>& value) { m_Folder.set(value); }
    bool folderIsSet() const { return m_Folder.isSet; }
    void unsetFolder() { m_Folder.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::string getUid() const { return m_Uid.value; }
    void setUid(const std::string& value) { m_Uid.set(value); }
    bool uidIsSet() const { return m_Uid.isSet; }
    void unsetUid() { m_Uid.unset(); }

    std::shared_ptr<UserResource> getUploader() const { return m_Uploader.value; }
    void setUploader(const std::shared_ptr<UserResource>& value) { m_Uploader.set(value); }
    bool uploaderIsSet() const { return m_Uploader.isSet; }
    void unsetUploader() { m_Uploader.unset(); }

private:
    friend class ResourceBase<DocumentResource>;
    static const FieldTable<DocumentResource>& fields();

    ModelField<std::shared_ptr<FolderResource>> m_Folder;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_Uid;
    ModelField<std::shared_ptr<UserResource>> m_Uploader;
};

extern template class ResourceBase<DocumentResource>;

} // namespace model
} // namespace orchestrator
