#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// Binary content as Base64 text: the document hash to sign, or the signature sent back.
class BinaryResource : public ResourceBase<BinaryResource>
{
public:
    std::string getData() const { return m_data.value; }
    void setData(const std::string& value) { m_data.set(value); }
    bool dataIsSet() const { return m_data.isSet; }
    void unsetData() { m_data.unset(); }

private:
    friend class ResourceBase<BinaryResource>;
    static const FieldTable<BinaryResource>& fields();

    ModelField<std::string> m_data;
};

extern template class ResourceBase<BinaryResource>;

} // namespace model
} // namespace orchestrator
