#include "api/ApiException.h"

namespace orchestrator {
namespace api {

ApiException::ApiException(int errorCode, const std::string& message, std::shared_ptr<std::istream> content)
    : web::http::http_exception(errorCode, message), m_Content(std::move(content))
{
}

ApiException::ApiException(int errorCode, const std::string& message,
                           const std::map<std::string, std::string>& headers, std::shared_ptr<std::istream> content)
    : web::http::http_exception(errorCode, message), m_Content(std::move(content)), m_Headers(headers)
{
}

std::shared_ptr<std::istream> ApiException::getContent() const
{
    return m_Content;
}

std::map<std::string, std::string>& ApiException::getHeaders()
{
    return m_Headers;
}

} // namespace api
} // namespace orchestrator
