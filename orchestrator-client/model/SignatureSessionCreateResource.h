#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// A newly created signature session and its token.
class SignatureSessionCreateResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::string getJwt() const { return m_Jwt.value; }
    void setJwt(const std::string& value) { m_Jwt.set(value); }
    bool jwtIsSet() const { return m_Jwt.isSet; }
    void unsetJwt() { m_Jwt.unset(); }

    std::string getSessionId() const { return m_SessionId.value; }
    void setSessionId(const std::string& value) { m_SessionId.set(value); }
    bool sessionIdIsSet() const { return m_SessionId.isSet; }
    void unsetSessionId() { m_SessionId.unset(); }

private:
    static const FieldTable<SignatureSessionCreateResource>& fields();

    ModelField<std::string> m_Jwt;
    ModelField<std::string> m_SessionId;
};

} // namespace model
} // namespace orchestrator
