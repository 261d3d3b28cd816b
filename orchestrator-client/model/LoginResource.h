/*
 * Declares LoginResource as five ModelField members, authorities as a list of strings and the rest
 * as strings, each with a getter, a setter, a set-flag query and an unset. Conversion goes through
 * the private fields() table, which only the class and its friend ResourceBase<LoginResource> can
 * reach.
 */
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
    // Returns a writable reference, so it needs a non-const object; edits made through it leave
    // authoritiesIsSet() unchanged.
    std::vector<std::string>& getAuthorities() { return m_authorities.value; }
    void setAuthorities(const std::vector<std::string>& value) { m_authorities.set(value); }
    bool authoritiesIsSet() const { return m_authorities.isSet; }
    void unsetAuthorities() { m_authorities.unset(); }

    std::string getEmail() const { return m_email.value; }
    void setEmail(const std::string& value) { m_email.set(value); }
    bool emailIsSet() const { return m_email.isSet; }
    void unsetEmail() { m_email.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    // A non-string token in JSON, such as 42, is stored as an empty string with tokenIsSet() true,
    // and the read reports failure.
    std::string getToken() const { return m_token.value; }
    void setToken(const std::string& value) { m_token.set(value); }
    bool tokenIsSet() const { return m_token.isSet; }
    void unsetToken() { m_token.unset(); }

    std::string getUid() const { return m_uid.value; }
    void setUid(const std::string& value) { m_uid.set(value); }
    bool uidIsSet() const { return m_uid.isSet; }
    void unsetUid() { m_uid.unset(); }

private:
    friend class ResourceBase<LoginResource>;
    static const FieldTable<LoginResource>& fields();

    ModelField<std::vector<std::string>> m_authorities;
    ModelField<std::string> m_email;
    ModelField<std::string> m_name;
    ModelField<std::string> m_token;
    ModelField<std::string> m_uid;
};

// The single instance is made in LoginResource.cpp.
extern template class ResourceBase<LoginResource>;

} // namespace model
} // namespace orchestrator
