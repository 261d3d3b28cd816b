/*
 * Declares a two-field model of a jwt string and a session id string, each with an is-set flag,
 * serialized through the inherited base.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>

namespace orchestrator {
namespace model {

// A newly created signature session and its token.
class SignatureSessionCreateResource : public ResourceBase<SignatureSessionCreateResource>
{
public:
    // Returns the token text as stored; nothing here checks or decodes it.
    std::string getJwt() const { return m_jwt.value; }
    void setJwt(const std::string& value) { m_jwt.set(value); }
    bool jwtIsSet() const { return m_jwt.isSet; }
    void unsetJwt() { m_jwt.unset(); }

    std::string getSessionId() const { return m_sessionId.value; }
    void setSessionId(const std::string& value) { m_sessionId.set(value); }
    bool sessionIdIsSet() const { return m_sessionId.isSet; }
    void unsetSessionId() { m_sessionId.unset(); }

private:
    // Gives the base access to the private fields() table.
    friend class ResourceBase<SignatureSessionCreateResource>;
    static const FieldTable<SignatureSessionCreateResource>& fields();

    ModelField<std::string> m_jwt;
    ModelField<std::string> m_sessionId;
};

extern template class ResourceBase<SignatureSessionCreateResource>;

} // namespace model
} // namespace orchestrator
