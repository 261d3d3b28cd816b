#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <string>
#include <vector>

namespace orchestrator {
namespace model {

// The answer to a login, carrying the bearer token for the requests that follow.
class LoginResource : public ResourceBase<LoginResource>
{
public:
    std::vector<std::string>& getAuthorities() { return m_Authorities.value; }
    void setAuthorities(const std::vector<std::string>& value) { m_Authorities.set(value); }
    bool authoritiesIsSet() const { return m_Authorities.isSet; }
    void unsetAuthorities() { m_Authorities.unset(); }

    std::string getEmail() const { return m_Email.value; }
    void setEmail(const std::string& value) { m_Email.set(value); }
    bool emailIsSet() const { return m_Email.isSet; }
    void unsetEmail() { m_Email.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::string getToken() const { return m_Token.value; }
    void setToken(const std::string& value) { m_Token.set(value); }
    bool tokenIsSet() const { return m_Token.isSet; }
    void unsetToken() { m_Token.unset(); }

    std::string getUid() const { return m_Uid.value; }
    void setUid(const std::string& value) { m_Uid.set(value); }
    bool uidIsSet() const { return m_Uid.isSet; }
    void unsetUid() { m_Uid.unset(); }

private:
    friend class ResourceBase<LoginResource>;
    static const FieldTable<LoginResource>& fields();

    ModelField<std::vector<std::string>> m_Authorities;
    ModelField<std::string> m_Email;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_Token;
    ModelField<std::string> m_Uid;
};

extern template class ResourceBase<LoginResource>;

} // namespace model
} // namespace orchestrator
