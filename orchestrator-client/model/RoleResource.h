/*
 * Declares a role model of three fields, each with getter, setter, is-set test and unset; JSON and
 * multipart conversion come from the base through the table in the source file.
 */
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
    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::string getSlug() const { return m_slug.value; }
    void setSlug(const std::string& value) { m_slug.set(value); }
    bool slugIsSet() const { return m_slug.isSet; }
    void unsetSlug() { m_slug.unset(); }

private:
    // Lets the base call the private fields() table.
    friend class ResourceBase<RoleResource>;
    static const FieldTable<RoleResource>& fields();

    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::string> m_slug;
};

// Matches the explicit instantiation in the source file, so includers do not instantiate the base.
extern template class ResourceBase<RoleResource>;

} // namespace model
} // namespace orchestrator
