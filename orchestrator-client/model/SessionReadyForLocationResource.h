/*
 * Declares a model of three fields: a numeric id, a name and a session id held as text. Each field
 * keeps its own is-set flag, and conversion to and from JSON or multipart goes through the
 * inherited base.
 */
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
    friend class ResourceBase<SessionReadyForLocationResource>;
    // Defined in the source file, and private so that only the befriended base reaches it.
    static const FieldTable<SessionReadyForLocationResource>& fields();

    ModelField<int64_t> m_id;
    ModelField<std::string> m_name;
    ModelField<std::string> m_sessionId;
};

// Pairs with the instantiation in the source file.
extern template class ResourceBase<SessionReadyForLocationResource>;

} // namespace model
} // namespace orchestrator
