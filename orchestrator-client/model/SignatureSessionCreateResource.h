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
    std::string getJwt() const { return m_Jwt.value; }
    void setJwt(const std::string& value) { m_Jwt.set(value); }
    bool jwtIsSet() const { return m_Jwt.isSet; }
    void unsetJwt() { m_Jwt.unset(); }

    std::string getSessionId() const { return m_SessionId.value; }
    void setSessionId(const std::string& value) { m_SessionId.set(value); }
    bool sessionIdIsSet() const { return m_SessionId.isSet; }
    void unsetSessionId() { m_SessionId.unset(); }

private:
    friend class ResourceBase<SignatureSessionCreateResource>;
    static const FieldTable<SignatureSessionCreateResource>& fields();

    ModelField<std::string> m_Jwt;
    ModelField<std::string> m_SessionId;
};

extern template class ResourceBase<SignatureSessionCreateResource>;

} // namespace model
} // namespace orchestrator
