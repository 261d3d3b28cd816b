#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orchestrator {
namespace model {

class ProjectResource;

// A folder of documents, with the project it belongs to.
class FolderResource : public ResourceBase<FolderResource>
{
public:
    int64_t getId() const { return m_Id.value; }
    void setId(int64_t value) { m_Id.set(value); }
    bool idIsSet() const { return m_Id.isSet; }
    void unsetId() { m_Id.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::shared_ptr<ProjectResource> getProject() const { return m_Project.value; }
    void setProject(const std::shared_ptr<ProjectResource>& value) { m_Project.set(value); }
    bool projectIsSet() const { return m_Project.isSet; }
    void unsetProject() { m_Project.unset(); }

private:
    friend class ResourceBase<FolderResource>;
    static const FieldTable<FolderResource>& fields();

    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::shared_ptr<ProjectResource>> m_Project;
};

extern template class ResourceBase<FolderResource>;

} // namespace model
} // namespace orchestrator
