/*
 * Declares FolderResource as three ModelField members with getters, setters, set-flag queries and
 * unsets. The project is held by shared pointer, so a forward declaration is enough here.
 */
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
    // From JSON the id accepts an integer or a finite fractional number truncated toward zero:
    // 12.9 gives 12 and -0.5 gives 0, while a string such as "12" stores 0 and fails.
    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::shared_ptr<ProjectResource> getProject() const { return m_project.value; }
    void setProject(const std::shared_ptr<ProjectResource>& value) { m_project.set(value); }
    bool projectIsSet() const { return m_project.isSet; }
    void unsetProject() { m_project.unset(); }

private:
    friend class ResourceBase<FolderResource>;
    static const FieldTable<FolderResource>& fields();

    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::shared_ptr<ProjectResource>> m_project;
};

// The single instance is made in FolderResource.cpp.
extern template class ResourceBase<FolderResource>;

} // namespace model
} // namespace orchestrator
