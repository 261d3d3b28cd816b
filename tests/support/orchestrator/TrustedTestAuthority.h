#pragma once

#include <memory>
#include <string>

#include "TemporaryDirectory.h"
#include "TestCertificateAuthority.h"

namespace vantorel::testing {

// The one test CA that this process trusts, through SSL_CERT_FILE, while anyone holds it.
// Every stand-in of the process gets its server certificate from it, so several stand-ins
// can run side by side. The last holder restores SSL_CERT_FILE and removes the CA's files.
class TrustedTestAuthority {
public:
    static std::shared_ptr<TrustedTestAuthority> acquire();

    // Only acquire() can make one.
    class ConstructionKey {
        friend class TrustedTestAuthority;
        ConstructionKey() = default;
    };
    explicit TrustedTestAuthority(ConstructionKey);
    ~TrustedTestAuthority();
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

    const TestCertificateAuthority& authority() const { return m_authority; }

private:
    TemporaryDirectory m_directory;
    TestCertificateAuthority m_authority;
};

}  // namespace vantorel::testing
