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
    int64_t getId() const { return m_Id.value; }
    void setId(int64_t value) { m_Id.set(value); }
    bool idIsSet() const { return m_Id.isSet; }
    void unsetId() { m_Id.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::shared_ptr<OrganisationResource> getOrganisation() const { return m_Organisation.value; }
    void setOrganisation(const std::shared_ptr<OrganisationResource>& value) { m_Organisation.set(value); }
    bool organisationIsSet() const { return m_Organisation.isSet; }
    void unsetOrganisation() { m_Organisation.unset(); }

    std::vector<std::shared_ptr<ProjectResource>>& getProjects() { return m_Projects.value; }
    void setProjects(const std::vector<std::shared_ptr<ProjectResource>>& value) { m_Projects.set(value); }
    bool projectsIsSet() const { return m_Projects.isSet; }
    void unsetProjects() { m_Projects.unset(); }

private:
    friend class ResourceBase<TrustResource>;
    static const FieldTable<TrustResource>& fields();

    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::shared_ptr<OrganisationResource>> m_Organisation;
    ModelField<std::vector<std::shared_ptr<ProjectResource>>> m_Projects;
};

extern template class ResourceBase<TrustResource>;

} // namespace model
} // namespace orchestrator
