#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// Whether a newer version of the client exists, and where to get it (an empty url: none).
class UpdateResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    bool isRequired() const { return m_Required.value; }
    void setRequired(bool value) { m_Required.set(value); }
    bool requiredIsSet() const { return m_Required.isSet; }
    void unsetRequired() { m_Required.unset(); }

    std::string getUrl() const { return m_Url.value; }
    void setUrl(const std::string& value) { m_Url.set(value); }
    bool urlIsSet() const { return m_Url.isSet; }
    void unsetUrl() { m_Url.unset(); }

private:
    static const FieldTable<UpdateResource>& fields();

    ModelField<bool> m_Required;
    ModelField<std::string> m_Url;
};

} // namespace model
} // namespace orchestrator
