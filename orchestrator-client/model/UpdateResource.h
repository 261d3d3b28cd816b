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
    bool isRequired() const { return m_Required.value; }
    void setRequired(bool value) { m_Required.set(value); }
    bool requiredIsSet() const { return m_Required.isSet; }
    void unsetRequired() { m_Required.unset(); }

    std::string getUrl() const { return m_Url.value; }
    void setUrl(const std::string& value) { m_Url.set(value); }
    bool urlIsSet() const { return m_Url.isSet; }
    void unsetUrl() { m_Url.unset(); }

private:
    friend class ResourceBase<UpdateResource>;
    static const FieldTable<UpdateResource>& fields();

    ModelField<bool> m_Required;
    ModelField<std::string> m_Url;
};

extern template class ResourceBase<UpdateResource>;

} // namespace model
} // namespace orchestrator
