#pragma once

#include "OpenSslOwners.h"

#include <vector>

// The self-signed signer certificates that a verification accepted on the caller's request.
class SelfSignedSigners {
public:
    void add(X509* certificate);
    bool contains(const X509* certificate) const;

private:
    std::vector<X509Ptr> m_certificates;
};
