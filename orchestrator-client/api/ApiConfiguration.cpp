/*
 * Stores the shared settings and hands them out by value. The HTTP client settings sit in an
 * object created once in the constructor and never replaced, so setHttpConfig assigns into it and
 * getHttpConfig copies it out, both under the same mutex as every other field.
 */
#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>

namespace orchestrator {
namespace api {

ApiConfiguration::ApiConfiguration()
    : m_httpConfig(std::make_unique<web::http::client::http_client_config>())
{
    // Redirects are turned off on the settings object itself, so every copy made by getHttpConfig
    // has them off until setHttpConfig replaces the values.
    m_httpConfig->set_max_redirects(0);
}

ApiConfiguration::~ApiConfiguration() = default;

std::string ApiConfiguration::getBaseUrl() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_baseUrl;
}

void ApiConfiguration::setBaseUrl(const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_baseUrl = value;
}

std::string ApiConfiguration::getUserAgent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userAgent;
}

void ApiConfiguration::setUserAgent(const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userAgent = value;
}

const std::map<std::string, std::string> ApiConfiguration::getDefaultHeaders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_defaultHeaders;
}

void ApiConfiguration::setDefaultHeader(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultHeaders[name] = value;
}

void ApiConfiguration::removeDefaultHeader(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultHeaders.erase(name);
}

std::string ApiConfiguration::getApiKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // find is used instead of operator[], so reading an unknown key neither inserts it nor changes
    // the map.
    const auto found = m_apiKeys.find(key);
    return found == m_apiKeys.end() ? std::string() : found->second;
}

void ApiConfiguration::setApiKey(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_apiKeys[key] = value;
}

const web::http::client::http_client_config ApiConfiguration::getHttpConfig() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return *m_httpConfig;
}

void ApiConfiguration::setHttpConfig(const web::http::client::http_client_config& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *m_httpConfig = value;
}

} // namespace api
} // namespace orchestrator
