/*
 * Declares a model with the same three fields as the location-ready one: a numeric id, a name and
 * a text session id, each with its own is-set flag. Serialization is inherited from the base and
 * driven by the table in the source file.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// The service's answer that a session's document is ready for signing.
class SessionReadyForSigningResource : public ResourceBase<SessionReadyForSigningResource>
{
public:
    // Reads the stored value whether or not it was set; check idIsSet first.
    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::string getSessionId() const { return m_sessionId.value; }
    void setSessionId(const std::string& value) { m_sessionId.set(value); }
    bool sessionIdIsSet() const { return m_sessionId.isSet; }
    void unsetSessionId() { m_sessionId.unset(); }

private:
    friend class ResourceBase<SessionReadyForSigningResource>;
    static const FieldTable<SessionReadyForSigningResource>& fields();

    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::string> m_sessionId;
};

extern template class ResourceBase<SessionReadyForSigningResource>;

} // namespace model
} // namespace orchestrator
