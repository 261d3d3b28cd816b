#include "relyingpartycheck.h"

#include <cpprest/base_uri.h>
#include <libpsl.h>

#include <algorithm>
#include <cctype>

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

bool IsLoopback(const std::string& host)
{
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

// The lower-case host of a URL, or "" when the text is not a URL with a host.
std::string HostOf(const std::string& url)
{
    try {
        return AsciiLower(web::uri(url).host());
    } catch (const web::uri_exception&) {
        return {};
    }
}

// The host of an origin: scheme, host and port, nothing else.
std::string OriginHost(const std::string& originText)
{
    try {
        const web::uri origin(originText);
        const std::string scheme = AsciiLower(origin.scheme());
        const std::string host = AsciiLower(origin.host());
        const bool secure = scheme == "https" || (scheme == "http" && IsLoopback(host));
        const bool onlyHost = origin.user_info().empty() && (origin.path().empty() || origin.path() == "/") &&
                              origin.query().empty() && origin.fragment().empty();
        if (!secure || host.empty() || !onlyHost) {
            return {};
        }
        return host;
    } catch (const web::uri_exception&) {
        return {};
    }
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
    return host == domain || (host.size() > domain.size() + 1 &&
                              host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                              host[host.size() - domain.size() - 1] == '.');
}

}  // namespace

bool RelyingPartyBelongsToServer(const std::string& serverUrl, const std::string& rpId, const std::string& originText)
{
    const std::string serverHost = HostOf(serverUrl);
    const std::string relyingParty = AsciiLower(rpId);
    if (serverHost.empty() || relyingParty.empty()) {
        return false;
    }
    const bool rpIsServerHost = relyingParty == serverHost;
    const bool rpIsRegistrableSuffix = !IsIpAddress(serverHost) && LiesUnder(serverHost, relyingParty) &&
                                       !IsPublicSuffix(relyingParty);
    if (!rpIsServerHost && !rpIsRegistrableSuffix) {
        return false;
    }
    const std::string originHost = OriginHost(originText);
    return !originHost.empty() && (IsIpAddress(relyingParty) ? originHost == relyingParty
                                                             : LiesUnder(originHost, relyingParty));
}

}  // namespace fido2
