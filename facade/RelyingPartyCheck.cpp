#include "RelyingPartyCheck.h"

#include "ServerOrigin.h"

#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace fido2 {
namespace {

std::string AsciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsIpAddress(const std::string& host)
{
    return host.find(':') != std::string::npos || host.find('[') != std::string::npos ||
           std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

// The host of an origin: a server URL that names nothing after its host and port but at most
// one "/".
std::optional<std::string> OriginHost(const std::string& originText)
{
    if (!ServerOrigin::IsAcceptableServerUrl(originText)) {
        return std::nullopt;
    }
    const std::size_t authority = originText.find("://") + 3;
    const std::size_t path = originText.find('/', authority);
    if (path != std::string::npos && path != originText.size() - 1) {
        return std::nullopt;
    }
    return ServerOrigin::Of(originText)->Host();
}

bool IsPublicSuffix(const std::string& domain)
{
    // The newest list on the machine (the publicsuffix package) or the one built into libpsl;
    // without either no suffix counts as registrable.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list == nullptr || psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

// host is domain itself or a name under it.
bool LiesUnder(const std::string& host, const std::string& domain)
{
    return host == domain ||
           (host.size() > domain.size() + 1 && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

}  // namespace

bool RelyingPartyBelongsToServer(const std::string& serverUrl, const std::string& rpId, const std::string& originText)
{
    const std::optional<ServerOrigin> server = ServerOrigin::Of(serverUrl);
    const std::string relyingParty = AsciiLower(rpId);
    if (!server || relyingParty.empty()) {
        return false;
    }
    const std::string& serverHost = server->Host();
    const bool rpIsServerHost = relyingParty == serverHost;
    const bool rpIsRegistrableSuffix =
        !IsIpAddress(serverHost) && LiesUnder(serverHost, relyingParty) && !IsPublicSuffix(relyingParty);
    if (!rpIsServerHost && !rpIsRegistrableSuffix) {
        return false;
    }
    const std::optional<std::string> originHost = OriginHost(originText);
    return originHost &&
           (IsIpAddress(relyingParty) ? *originHost == relyingParty : LiesUnder(*originHost, relyingParty));
}

}  // namespace fido2
