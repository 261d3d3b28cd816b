#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// The parameters for a certificate signing request of a user.
class CSRParametersResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getAlias() const { return m_Alias.value; }
    void setAlias(const std::string& value) { m_Alias.set(value); }
    bool aliasIsSet() const { return m_Alias.isSet; }
    void unsetAlias() { m_Alias.unset(); }

    std::string getDn() const { return m_Dn.value; }
    void setDn(const std::string& value) { m_Dn.set(value); }
    bool dnIsSet() const { return m_Dn.isSet; }
    void unsetDn() { m_Dn.unset(); }

private:
    static const FieldTable<CSRParametersResource>& fields();

    ModelField<std::string> m_Alias;
    ModelField<std::string> m_Dn;
};

} // namespace model
} // namespace orchestrator
