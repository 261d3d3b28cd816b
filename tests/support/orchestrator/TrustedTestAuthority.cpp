/*
 * Keeps one shared test CA per process and points SSL_CERT_FILE at its ca.pem while any holder
 * keeps it alive. acquire() hands out the live instance through a weak pointer under a mutex, or
 * makes a new one once the last holder has let go; the destructor restores SSL_CERT_FILE only if
 * it still names this CA.
 */
#include "TrustedTestAuthority.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace vantorel::testing {
namespace {

constexpr const char* CERT_FILE_VARIABLE = "SSL_CERT_FILE";

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<TrustedTestAuthority>& currentAuthority()
{
    static std::weak_ptr<TrustedTestAuthority> current;
    return current;
}

// SSL_CERT_FILE as the process found it, read once, before any test CA replaced it.
const std::optional<std::string>& originalCertFile()
{
    static const std::optional<std::string> original = []() -> std::optional<std::string> {
        if (const char* value = std::getenv(CERT_FILE_VARIABLE)) {
            return std::string(value);
        }
        return std::nullopt;
    }();
    return original;
}

}  // namespace

std::shared_ptr<TrustedTestAuthority> TrustedTestAuthority::acquire()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // A weak pointer lets the CA die with its last holder; a later acquire() then builds a new CA
    // in a new directory.
    auto authority = currentAuthority().lock();
    if (!authority) {
        // Called before construction so that the static captures SSL_CERT_FILE before setenv
        // replaces it.
        originalCertFile();
        authority = std::make_shared<TrustedTestAuthority>(ConstructionKey());
        currentAuthority() = authority;
    }
    return authority;
}

// m_directory is declared first, so it exists before the CA writes into it and is removed only
// after the CA is gone.
TrustedTestAuthority::TrustedTestAuthority(ConstructionKey)
    : m_directory("vantorel-test-ca"), m_authority(m_directory.path())
{
    ::setenv(CERT_FILE_VARIABLE, m_authority.caFile().c_str(), 1);
}

TrustedTestAuthority::~TrustedTestAuthority()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const char* current = std::getenv(CERT_FILE_VARIABLE);
    if (current == nullptr || current != m_authority.caFile()) {
        return;  // a newer test CA took over meanwhile
    }
    if (originalCertFile()) {
        ::setenv(CERT_FILE_VARIABLE, originalCertFile()->c_str(), 1);
    } else {
        ::unsetenv(CERT_FILE_VARIABLE);
    }
}

}  // namespace vantorel::testing
