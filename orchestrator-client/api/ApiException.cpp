/*
 * Defines the exception that REST calls throw. The code and message go to the library's
 * http_exception base, and the body stream and any response headers are kept for the handler that
 * catches it.
 */
#include "api/ApiException.h"

namespace orchestrator {
namespace api {

ApiException::ApiException(int errorCode, const std::string& message, std::shared_ptr<std::istream> content)
    : web::http::http_exception(errorCode, message)
    , m_content(std::move(content))
{
}

ApiException::ApiException(int errorCode, const std::string& message, const std::map<std::string, std::string>& headers,
                           std::shared_ptr<std::istream> content)
    : web::http::http_exception(errorCode, message)
    , m_content(std::move(content))
    , m_headers(headers)
{
}

std::shared_ptr<std::istream> ApiException::getContent() const
{
    return m_content;
}

// Returns a mutable reference, so a catcher can edit the stored headers in place; they stay empty
// when the first constructor was used.
std::map<std::string, std::string>& ApiException::getHeaders()
{
    return m_headers;
}

} // namespace api
} // namespace orchestrator
