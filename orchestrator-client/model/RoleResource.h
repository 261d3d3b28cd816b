#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// The role of a user.
class RoleResource : public ResourceBase<RoleResource>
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

    std::string getSlug() const { return m_Slug.value; }
    void setSlug(const std::string& value) { m_Slug.set(value); }
    bool slugIsSet() const { return m_Slug.isSet; }
    void unsetSlug() { m_Slug.unset(); }

private:
    friend class ResourceBase<RoleResource>;
    static const FieldTable<RoleResource>& fields();

    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_Slug;
};

extern template class ResourceBase<RoleResource>;

} // namespace model
} // namespace orchestrator
