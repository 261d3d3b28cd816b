/*
 * Holds the two text fields of a certificate signing request's parameters, each a ModelField that
 * pairs the value with whether it was set, and offers get, set, is-set and unset for each.
 */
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
    // Returns the stored value even when it is unset, so aliasIsSet is what tells an absent alias
    // from an empty one.
    std::string getAlias() const { return m_alias.value; }
    void setAlias(const std::string& value) { m_alias.set(value); }
    bool aliasIsSet() const { return m_alias.isSet; }
    void unsetAlias() { m_alias.unset(); }

    std::string getDn() const { return m_dn.value; }
    void setDn(const std::string& value) { m_dn.set(value); }
    bool dnIsSet() const { return m_dn.isSet; }
    void unsetDn() { m_dn.unset(); }

private:
    friend class ResourceBase<CSRParametersResource>;
    static const FieldTable<CSRParametersResource>& fields();

    ModelField<std::string> m_alias;
    ModelField<std::string> m_dn;
};

extern template class ResourceBase<CSRParametersResource>;

} // namespace model
} // namespace orchestrator
