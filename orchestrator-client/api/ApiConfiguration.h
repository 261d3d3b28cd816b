#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

// Declared in <cpprest/http_client.h>, which costs every compile that includes it seconds:
// code that reads or makes client settings includes it itself.
namespace web {
namespace http {
namespace client {
class http_client_config;
} // namespace client
} // namespace http
} // namespace web

namespace orchestrator {
namespace api {

// Settings shared by every request: base URL, user agent, default headers, API keys and the
// HTTP client settings. The response handler writes a default header on a task thread while
// other threads read, so every access takes the lock and readers get copies; the getters
// return const values so that writing into a returned copy does not compile.
class ApiConfiguration
{
public:
    // The client settings are the library's defaults except that redirects are not followed:
    // a followed redirect re-sends a POST as a GET and carries the Authorization header to
    // whatever host the Location names.
    ApiConfiguration();
    virtual ~ApiConfiguration();

    ApiConfiguration(const ApiConfiguration&) = delete;
    ApiConfiguration& operator=(const ApiConfiguration&) = delete;

    std::string getBaseUrl() const;
    void setBaseUrl(const std::string& value);

    std::string getUserAgent() const;
    void setUserAgent(const std::string& value);

    const std::map<std::string, std::string> getDefaultHeaders() const;
    // Inserts the header or replaces its value.
    void setDefaultHeader(const std::string& name, const std::string& value);
    void removeDefaultHeader(const std::string& name);

    // An empty text when the key was never set.
    std::string getApiKey(const std::string& key) const;
    void setApiKey(const std::string& key, const std::string& value);

    const web::http::client::http_client_config getHttpConfig() const;
    void setHttpConfig(const web::http::client::http_client_config& value);

private:
    mutable std::mutex m_mutex;
    std::string m_baseUrl;
    std::map<std::string, std::string> m_defaultHeaders;
    std::map<std::string, std::string> m_apiKeys;
    const std::unique_ptr<web::http::client::http_client_config> m_httpConfig;
    std::string m_userAgent;
};

} // namespace api
} // namespace orchestrator
