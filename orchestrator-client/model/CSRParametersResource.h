#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// The parameters for a certificate signing request of a user.
class CSRParametersResource : public ResourceBase<CSRParametersResource>
{
public:
    std::string getAlias() const { return m_Alias.value; }
    void setAlias(const std::string& value) { m_Alias.set(value); }
    bool aliasIsSet() const { return m_Alias.isSet; }
    void unsetAlias() { m_Alias.unset(); }

    std::string getDn() const { return m_Dn.value; }
    void setDn(const std::string& value) { m_Dn.set(value); }
    bool dnIsSet() const { return m_Dn.isSet; }
    void unsetDn() { m_Dn.unset(); }

private:
    friend class ResourceBase<CSRParametersResource>;
    static const FieldTable<CSRParametersResource>& fields();

    ModelField<std::string> m_Alias;
    ModelField<std::string> m_Dn;
};

extern template class ResourceBase<CSRParametersResource>;

} // namespace model
} // namespace orchestrator
