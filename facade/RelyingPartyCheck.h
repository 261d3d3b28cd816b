#pragma once

#include <string>

namespace fido2 {

// Whether the relying party that the service names for a login belongs to the service itself.
// The rpId must be the host of serverUrl or a suffix of it that one can register (not a public
// suffix such as "com" or "co.uk"; an IP address only as itself), and originText must be
// "https://host[:port]" (or "http://" for a loopback host, and with at most a "/" after it)
// whose host is the rpId or lies under it. An assertion for any other relying party would be relayed to this service.
bool RelyingPartyBelongsToServer(const std::string& serverUrl, const std::string& rpId, const std::string& originText);

}  // namespace fido2
