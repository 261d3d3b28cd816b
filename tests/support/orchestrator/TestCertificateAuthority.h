#pragma once

#include "OpenSslDeleter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel::testing {

// A certificate authority made at test time (EC P-256 keys), written as PEM files into a
// directory that the caller owns:
//   ca.pem                           the CA certificate (what a client trusts)
//   server.pem, server-key.pem       a server certificate for 127.0.0.1 and localhost
// More server certificates, for other names, come from issueServerCertificate.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(std::filesystem::path directory);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    std::string caFile() const;
    std::string serverCertFile() const;
    std::string serverKeyFile() const;

    // Writes a certificate signed by this CA whose subject alternative names are `names`
    // (IP literals become IP entries, everything else DNS entries), and its private key.
    void issueServerCertificate(const std::vector<std::string>& names, const std::filesystem::path& certFile,
                                const std::filesystem::path& keyFile) const;

private:
    std::filesystem::path m_directory;
    OpenSslPtr<EVP_PKEY> m_caKey;
    OpenSslPtr<X509> m_caCertificate;
};

}  // namespace vantorel::testing
