#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// Binary content as Base64 text: the document hash to sign, or the signature sent back.
class BinaryResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getData() const { return m_Data.value; }
    void setData(const std::string& value) { m_Data.set(value); }
    bool dataIsSet() const { return m_Data.isSet; }
    void unsetData() { m_Data.unset(); }

private:
    static const FieldTable<BinaryResource>& fields();

    ModelField<std::string> m_Data;
};

} // namespace model
} // namespace orchestrator
