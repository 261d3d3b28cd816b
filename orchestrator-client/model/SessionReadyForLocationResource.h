#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// The document that the service reports as ready for location.
class SessionReadyForLocationResource : public ResourceBase<SessionReadyForLocationResource>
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

    std::string getSessionId() const { return m_SessionId.value; }
    void setSessionId(const std::string& value) { m_SessionId.set(value); }
    bool sessionIdIsSet() const { return m_SessionId.isSet; }
    void unsetSessionId() { m_SessionId.unset(); }

private:
    friend class ResourceBase<SessionReadyForLocationResource>;
    static const FieldTable<SessionReadyForLocationResource>& fields();

    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_SessionId;
};

extern template class ResourceBase<SessionReadyForLocationResource>;

} // namespace model
} // namespace orchestrator
