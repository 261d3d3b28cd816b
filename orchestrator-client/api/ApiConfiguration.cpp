#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>

namespace orchestrator {
namespace api {

ApiConfiguration::ApiConfiguration() : m_HttpConfig(std::make_unique<web::http::client::http_client_config>())
{
    m_HttpConfig->set_max_redirects(0);
}

ApiConfiguration::~ApiConfiguration() = default;

std::string ApiConfiguration::getBaseUrl() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BaseUrl;
}

void ApiConfiguration::setBaseUrl(const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_BaseUrl = value;
}

std::string ApiConfiguration::getUserAgent() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UserAgent;
}

void ApiConfiguration::setUserAgent(const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UserAgent = value;
}

const std::map<std::string, std::string> ApiConfiguration::getDefaultHeaders() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DefaultHeaders;
}

void ApiConfiguration::setDefaultHeader(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DefaultHeaders[name] = value;
}

void ApiConfiguration::removeDefaultHeader(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DefaultHeaders.erase(name);
}

std::string ApiConfiguration::getApiKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_ApiKeys.find(key);
    return found == m_ApiKeys.end() ? std::string() : found->second;
}

void ApiConfiguration::setApiKey(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ApiKeys[key] = value;
}

const web::http::client::http_client_config ApiConfiguration::getHttpConfig() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return *m_HttpConfig;
}

void ApiConfiguration::setHttpConfig(const web::http::client::http_client_config& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    *m_HttpConfig = value;
}

} // namespace api
} // namespace orchestrator
