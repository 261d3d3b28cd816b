/*
 * Derives a scheme, host and port origin from URL text and uses it to decide whether a server URL
 * may be used and whether it is trusted. ParseExactly gates every origin: wxURI must accept the
 * text and rebuild it character for character. Of then lowercases scheme and host and fills in the
 * scheme's default port. SameOrigin, IsAcceptableServerUrl and IsTrusted all compare or test these
 * origins. HostForMessage alone uses a looser parse, only to name a host in messages.
 */
#include "ServerOrigin.h"

#include "Utf8Text.h"

#include <wx/uri.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr unsigned long HTTP_PORT = 80;
constexpr unsigned long HTTPS_PORT = 443;
constexpr unsigned long MAX_PORT = 65535;
constexpr unsigned long LOOPBACK_NETWORK = 127;
constexpr unsigned long MAX_OCTET = 255;

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined;
// bytes are changed one at a time, never decoded.
std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Empty text, 0 and anything above 65535 are refused: "8443" gives 8443, while "0" or "70000" give
// false.
bool ParsePort(const wxString& text, unsigned long& port)
{
    return !text.empty() && text.ToULong(&port) && port > 0 && port <= MAX_PORT;
}

// An absolute URL with a host that wxURI reads without escaping anything: whatever it had to
// escape would be read differently by the HTTP client.
std::optional<wxURI> ParseExactly(const std::string& url)
{
    const wxString text = wxString::FromUTF8(url);
    wxURI uri;
    // The rebuild check refuses any text whose rebuilt form differs from the input, such as one in
    // which wxURI had to escape a character.
    if (text.empty() || !uri.Create(text) || !uri.HasScheme() || !uri.HasServer() || uri.BuildURI() != text) {
        return std::nullopt;
    }
    return uri;
}

// 127.0.0.0/8 as a plain dotted quad; leading zeros (octal to some resolvers) are refused.
bool IsLoopbackIpv4(const std::string& host)
{
    std::vector<unsigned long> parts;
    size_t start = 0;
    // The condition uses <= so that text after the last dot is also read: a trailing dot gives an
    // empty last part, and an empty host gives one empty part, both refused.
    while (start <= host.size()) {
        // find gives npos after the last dot; the min clamps it to the end of the host.
        const size_t end = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return false;
        }
        parts.push_back(std::stoul(part));
        start = end + 1;
    }
    return parts.size() == 4 && parts[0] == LOOPBACK_NETWORK &&
           std::all_of(parts.begin(), parts.end(), [](unsigned long part) { return part <= MAX_OCTET; });
}

}  // namespace

ServerOrigin::ServerOrigin(std::string scheme, std::string host, unsigned long port)
    : m_scheme(std::move(scheme)), m_host(std::move(host)), m_port(port)
{
}

std::optional<ServerOrigin> ServerOrigin::Of(const std::string& url)
{
    const std::optional<wxURI> uri = ParseExactly(url);
    if (!uri) {
        return std::nullopt;
    }
    std::string scheme = Lowercase(ToUtf8(uri->GetScheme()));
    std::string host = Lowercase(ToUtf8(uri->GetServer()));
    // Any scheme other than http or https gets port 0, which the next test treats as refusal.
    unsigned long port = scheme == "https" ? HTTPS_PORT : scheme == "http" ? HTTP_PORT : 0;
    if (host.empty() || port == 0 || (uri->HasPort() && !ParsePort(uri->GetPort(), port))) {
        return std::nullopt;
    }
    return ServerOrigin(std::move(scheme), std::move(host), port);
}

bool ServerOrigin::SameOrigin(const std::string& url, const std::string& otherUrl)
{
    const std::optional<ServerOrigin> origin = Of(url);
    const std::optional<ServerOrigin> otherOrigin = Of(otherUrl);
    if (!origin || !otherOrigin) {
        // When either text has no origin, only byte-identical texts match.
        return url == otherUrl;
    }
    return *origin == *otherOrigin;
}

bool ServerOrigin::IsAcceptableServerUrl(const std::string& url)
{
    const std::optional<wxURI> uri = ParseExactly(url);
    const std::optional<ServerOrigin> origin = Of(url);
    // Both parses are needed: the origin supplies the lowercased host, and the wxURI supplies the
    // scheme exactly as written together with the parts that are refused.
    if (!uri || !origin || uri->HasUserInfo() || uri->HasQuery() || uri->HasFragment()) {
        return false;
    }
    // The scheme as written: an upper-case "HTTPS://" is refused like any other scheme.
    const wxString scheme = uri->GetScheme();
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(origin->m_host));
}

std::string ServerOrigin::HostForMessage(const std::string& url)
{
    wxURI uri;
    // Plain Create, without the rebuild check, so texts that Of refuses still name their host. A
    // host without a UTF-8 form yields an empty string here.
    if (uri.Create(wxString::FromUTF8(url)) && uri.HasServer() && !uri.GetServer().empty()) {
        return ToUtf8(uri.GetServer());
    }
    return url;
}

bool ServerOrigin::IsTrusted(const std::string& url, const std::vector<std::string>& trustedUrls)
{
    if (!IsAcceptableServerUrl(url)) {
        return false;
    }
    // Of cannot be empty here, because IsAcceptableServerUrl returned true only when it had a
    // value.
    const ServerOrigin origin = *Of(url);
    return std::any_of(trustedUrls.begin(), trustedUrls.end(), [&origin](const std::string& trusted) {
        return IsAcceptableServerUrl(trusted) && *Of(trusted) == origin;
    });
}

bool ServerOrigin::operator==(const ServerOrigin& other) const
{
    // Scheme and host were lowercased by Of, so this comparison ignores case as written in the
    // URL.
    return m_scheme == other.m_scheme && m_host == other.m_host && m_port == other.m_port;
}

bool ServerOrigin::IsLoopbackHost(const std::string& host)
{
    // The caller passes a lowercased host. An IPv6 literal fails both tests, because it contains
    // colons.
    return host == "localhost" || IsLoopbackIpv4(host);
}
