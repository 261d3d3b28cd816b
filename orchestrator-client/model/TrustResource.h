/*
 * Declares a trust model holding an id, a name, a shared organisation and a list of shared
 * projects, each with an is-set flag. Trust and project refer to each other, so both headers
 * forward-declare instead of including, and the source files pull in the full types. Serialization
 * comes from the base through the table in the source file.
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

class OrganisationResource;
class ProjectResource;

// A trust, with its organisation and its projects.
class TrustResource : public ResourceBase<TrustResource>
{
public:
    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::shared_ptr<OrganisationResource> getOrganisation() const { return m_organisation.value; }
    void setOrganisation(const std::shared_ptr<OrganisationResource>& value) { m_organisation.set(value); }
    bool organisationIsSet() const { return m_organisation.isSet; }
    void unsetOrganisation() { m_organisation.unset(); }

    // Returns the list by mutable reference: projects pushed through it bypass set(), and the call
    // needs a non-const trust.
    std::vector<std::shared_ptr<ProjectResource>>& getProjects() { return m_projects.value; }
    void setProjects(const std::vector<std::shared_ptr<ProjectResource>>& value) { m_projects.set(value); }
    bool projectsIsSet() const { return m_projects.isSet; }
    void unsetProjects() { m_projects.unset(); }

private:
    friend class ResourceBase<TrustResource>;
    static const FieldTable<TrustResource>& fields();

    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::shared_ptr<OrganisationResource>> m_organisation;
    ModelField<std::vector<std::shared_ptr<ProjectResource>>> m_projects;
};

// Tells includers to use the base instantiated in the source file.
extern template class ResourceBase<TrustResource>;

} // namespace model
} // namespace orchestrator
