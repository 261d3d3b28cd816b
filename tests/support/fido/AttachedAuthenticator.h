#pragma once

#include "SoftAuthenticator.h"

#include <string>

namespace vantorel::testing {

// Plugs a software authenticator in: while this lives, every walk of the FIDO2 wrapper over
// the devices lists it after the HID devices, and opening it speaks CTAPHID to it through
// libfido2's own framing. Detaching takes effect at the next walk.
class AttachedAuthenticator {
public:
    explicit AttachedAuthenticator(SoftAuthenticator& authenticator);
    ~AttachedAuthenticator();
    AttachedAuthenticator(const AttachedAuthenticator&) = delete;
    AttachedAuthenticator& operator=(const AttachedAuthenticator&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace vantorel::testing
