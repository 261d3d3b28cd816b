#pragma once

#include <optional>
#include <string>
#include <vector>

// The authenticator's half of a FIDO2 login: an assertion for the relying party over the
// client data, from whichever authenticator holds one of the allowed credentials.
namespace fido2 {

struct AssertionRequest {
    std::vector<std::string> credentialIds;  // base64url, padded or not
    std::string rpId;
    std::optional<bool> userVerification;  // left out when empty
    std::string clientData;
};

// What the authenticator answered, as raw bytes; the login request carries them as base64url.
struct Assertion {
    std::vector<unsigned char> authenticatorData;
    std::vector<unsigned char> signature;
    std::vector<unsigned char> credentialId;
};

// Waits up to timeoutSeconds for an authenticator (at least one attempt, then one every
// 100 ms) and asks it without a PIN. Failures raise msg_exception with the user's text.
Assertion GetAssertion(const AssertionRequest& request, int timeoutSeconds);

}  // namespace fido2
