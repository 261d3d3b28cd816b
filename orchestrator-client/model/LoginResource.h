#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// The answer to a login, carrying the bearer token for the requests that follow.
class LoginResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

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
    static const FieldTable<LoginResource>& fields();

    ModelField<std::vector<std::string>> m_Authorities;
    ModelField<std::string> m_Email;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_Token;
    ModelField<std::string> m_Uid;
};

} // namespace model
} // namespace orchestrator
