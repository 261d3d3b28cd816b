#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// Whether a newer version of the client exists, and where to get it (an empty url: none).
class UpdateResource : public ResourceBase<UpdateResource>
{
public:
    bool isRequired() const { return m_required.value; }
    void setRequired(bool value) { m_required.set(value); }
    bool requiredIsSet() const { return m_required.isSet; }
    void unsetRequired() { m_required.unset(); }

    std::string getUrl() const { return m_url.value; }
    void setUrl(const std::string& value) { m_url.set(value); }
    bool urlIsSet() const { return m_url.isSet; }
    void unsetUrl() { m_url.unset(); }

private:
    friend class ResourceBase<UpdateResource>;
    static const FieldTable<UpdateResource>& fields();

    ModelField<bool> m_required;
    ModelField<std::string> m_url;
};

extern template class ResourceBase<UpdateResource>;

} // namespace model
} // namespace orchestrator
