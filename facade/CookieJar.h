#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace orchestrator {
namespace api {
class ApiConfiguration;
}  // namespace api
}  // namespace orchestrator

// The session cookie that the service set last, sent with every later request as the default
// header "Cookie". The client's response handler records into it on the HTTP library's
// threads and holds it by shared ownership, so an answer that arrives after the facade has
// gone still finds the jar and the configuration alive.
class CookieJar {
public:
    explicit CookieJar(std::shared_ptr<orchestrator::api::ApiConfiguration> configuration);

    // Keeps the whole header value, attributes included, and sends it from now on.
    void Record(const std::string& value);
    // Drops the cookie and stops sending it: it belonged to another server.
    void Forget();
    std::string Value() const;

private:
    mutable std::mutex m_mutex;
    const std::shared_ptr<orchestrator::api::ApiConfiguration> m_configuration;
    std::string m_value;
};
