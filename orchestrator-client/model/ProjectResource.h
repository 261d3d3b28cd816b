/*
 * Declares a project model of four fields, each holding a value and an is-set flag, with getter,
 * setter, is-set test and unset. Serialization comes from the base, which reads the field table
 * defined in the source file. Project and trust refer to each other, so both are only
 * forward-declared here, which avoids circular includes.
 */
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
    // Returns a mutable reference, so edits made through it do not go through set(), and it cannot
    // be called on a const project.
    std::vector<std::shared_ptr<FolderResource>>& getFolders() { return m_folders.value; }
    void setFolders(const std::vector<std::shared_ptr<FolderResource>>& value) { m_folders.set(value); }
    bool foldersIsSet() const { return m_folders.isSet; }
    void unsetFolders() { m_folders.unset(); }

    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::shared_ptr<TrustResource> getTrust() const { return m_trust.value; }
    void setTrust(const std::shared_ptr<TrustResource>& value) { m_trust.set(value); }
    bool trustIsSet() const { return m_trust.isSet; }
    void unsetTrust() { m_trust.unset(); }

private:
    friend class ResourceBase<ProjectResource>;
    static const FieldTable<ProjectResource>& fields();

    ModelField<std::vector<std::shared_ptr<FolderResource>>> m_folders;
    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::shared_ptr<TrustResource>> m_trust;
};

// Stops includers from instantiating the base themselves; they link to the single instantiation
// made in the source file.
extern template class ResourceBase<ProjectResource>;

} // namespace model
} // namespace orchestrator
