#pragma once

#include <string>

namespace vantorel::testing {

// A PEM certificate signing request for a new P-256 key (thrown away) whose subject is the
// given common name, signed with SHA-256: what a client uploads for a signing certificate.
std::string makeCertificateRequestPem(const std::string& commonName);

}  // namespace vantorel::testing
