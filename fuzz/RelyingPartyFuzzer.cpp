// The relying party and origin that a server names for a FIDO2 login, checked against the
// configured server URL. Three lines: server URL, relying party, origin. Whatever the texts: an
// accepted relying party is the server's host or a domain above it, and the origin's host lies
// at or under the relying party.
#include "FuzzInput.h"
#include "RelyingPartyCheck.h"
#include "ServerOrigin.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool atOrUnder(const std::string& host, const std::string& domain)
{
    return host == domain ||
           (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string serverUrl = input.line();
    const std::string rpId = input.line();
    const std::string originText = input.rest();
    if (!fido2::RelyingPartyBelongsToServer(serverUrl, rpId, originText)) {
        return 0;
    }
    const std::string relyingParty = lowercase(rpId);
    const std::optional<ServerOrigin> server = ServerOrigin::Of(serverUrl);
    const std::optional<ServerOrigin> origin = ServerOrigin::Of(originText);
    fuzz::check(server && origin && !relyingParty.empty());
    fuzz::check(ServerOrigin::IsAcceptableServerUrl(originText));
    fuzz::check(atOrUnder(server->Host(), relyingParty));
    fuzz::check(atOrUnder(origin->Host(), relyingParty));
    return 0;
}
