#pragma once

#include <cpprest/http_msg.h>

#include <istream>
#include <map>
#include <memory>
#include <string>

namespace orchestrator {
namespace api {

// Failure of a REST call: the HTTP status (or a status-like code for failures found by the
// client itself), the message, and for answer failures the response body.
class ApiException : public web::http::http_exception
{
public:
    ApiException(int errorCode, const std::string& message, std::shared_ptr<std::istream> content = nullptr);
    ApiException(int errorCode, const std::string& message, const std::map<std::string, std::string>& headers,
                 std::shared_ptr<std::istream> content = nullptr);
    ~ApiException() override = default;

    std::shared_ptr<std::istream> getContent() const;
    std::map<std::string, std::string>& getHeaders();

private:
    std::shared_ptr<std::istream> m_content;
    std::map<std::string, std::string> m_headers;
};

} // namespace api
} // namespace orchestrator
