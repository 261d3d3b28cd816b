#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

class FolderResource;
class TrustResource;

// A project, with its folders and the trust it belongs to.
class ProjectResource : public ResourceBase<ProjectResource>
{
public:
    std::vector<std::shared_ptr<FolderResource>>& getFolders() { return m_Folders.value; }
    void setFolders(const std::vector<std::shared_ptr<FolderResource>>& value) { m_Folders.set(value); }
    bool foldersIsSet() const { return m_Folders.isSet; }
    void unsetFolders() { m_Folders.unset(); }

    int64_t getId() const { return m_Id.value; }
    void setId(int64_t value) { m_Id.set(value); }
    bool idIsSet() const { return m_Id.isSet; }
    void unsetId() { m_Id.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::shared_ptr<TrustResource> getTrust() const { return m_Trust.value; }
    void setTrust(const std::shared_ptr<TrustResource>& value) { m_Trust.set(value); }
    bool trustIsSet() const { return m_Trust.isSet; }
    void unsetTrust() { m_Trust.unset(); }

private:
    friend class ResourceBase<ProjectResource>;
    static const FieldTable<ProjectResource>& fields();

    ModelField<std::vector<std::shared_ptr<FolderResource>>> m_Folders;
    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::shared_ptr<TrustResource>> m_Trust;
};

extern template class ResourceBase<ProjectResource>;

} // namespace model
} // namespace orchestrator
