#pragma once

#include <string>

// The client data of a FIDO2 login: the text the authenticator signs (through its SHA-256)
// and the service checks.
namespace fido2 {

// The service's origin with at most one trailing "/" removed.
std::string OriginText(const std::string& origin);

// "{ "challenge": "<challenge>", "origin": "<origin>", "type": "webauthn.get" }", one line.
// Both values are JSON-escaped, so a quote or a backslash in them cannot add members.
std::string ClientDataText(const std::string& challenge, const std::string& originText);

}  // namespace fido2
