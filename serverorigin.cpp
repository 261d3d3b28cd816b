#include "serverorigin.h"

#include <wx/uri.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ParsePort(const wxString& text, unsigned long& port)
{
    // An empty port text, 0 and anything above 65535 are refused.
    return !text.empty() && text.ToULong(&port) && port > 0 && port <= 65535;
}

// 127.0.0.0/8 as a plain dotted quad; leading zeros (octal to some resolvers) are refused.
bool IsLoopbackIpv4(const std::string& host)
{
    std::vector<unsigned long> parts;
    size_t start = 0;
    // Letting start reach size() catches a trailing dot: "127.0.0.1." yields an empty fifth part
    // and is refused.
    while (start <= host.size()) {
        const size_t end = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return false;
        }
        parts.push_back(std::stoul(part));
        start = end + 1;
    }
    return parts.size() == 4 && parts[0] == 127 &&
           std::all_of(parts.begin(), parts.end(), [](unsigned long part) { return part <= 255; });
}

}  // namespace

bool ServerOrigin::Parse(const std::string& url, ServerOrigin& origin)
{
    wxURI uri;
    if (!uri.Create(wxString::FromUTF8(url)) || !uri.HasScheme() || !uri.HasServer() || uri.HasUserInfo() ||
        uri.HasQuery() || uri.HasFragment()) {
        return false;
    }
    // Whatever wxURI had to escape would be read differently by the HTTP client: refuse it.
    if (uri.BuildURI() != wxString::FromUTF8(url)) {
        return false;
    }
    ServerOrigin parsed;
    parsed.m_scheme = std::string(uri.GetScheme().utf8_str());
    // Only the host is lower-cased, so origins that differ only in host case compare equal; the
    // scheme is compared as wxURI returns it.
    parsed.m_host = Lowercase(std::string(uri.GetServer().utf8_str()));
    if (parsed.m_host.empty()) {
        return false;
    }
    if (parsed.m_scheme == "https") {
        // Default ports are set first so that an explicit port below can override them.
        parsed.m_port = 443;
    } else if (parsed.m_scheme == "http" && IsLoopbackHost(parsed.m_host)) {
        parsed.m_port = 80;
    } else {
        return false;
    }
    if (uri.HasPort() && !ParsePort(uri.GetPort(), parsed.m_port)) {
        return false;
    }
    origin = parsed;
    return true;
}

bool ServerOrigin::IsAcceptableServerUrl(const std::string& url)
{
    ServerOrigin origin;
    return Parse(url, origin);
}

std::string ServerOrigin::HostForMessage(const std::string& url)
{
    wxURI uri;
    if (uri.Create(wxString::FromUTF8(url)) && uri.HasServer() && !uri.GetServer().empty()) {
        return std::string(uri.GetServer().utf8_str());
    }
    // Falls back to the whole URL so the message still names something.
    return url;
}

bool ServerOrigin::IsTrusted(const std::string& url, const std::vector<std::string>& trustedUrls)
{
    ServerOrigin origin;
    if (!Parse(url, origin)) {
        return false;
    }
    // An unparsable trusted entry is skipped rather than failing the check, and an empty list
    // trusts nothing.
    return std::any_of(trustedUrls.begin(), trustedUrls.end(), [&origin](const std::string& trusted) {
        ServerOrigin trustedOrigin;
        return Parse(trusted, trustedOrigin) && trustedOrigin == origin;
    });
}

bool ServerOrigin::operator==(const ServerOrigin& other) const
{
    return m_scheme == other.m_scheme && m_host == other.m_host && m_port == other.m_port;
}

bool ServerOrigin::IsLoopbackHost(const std::string& host)
{
    return host == "localhost" || IsLoopbackIpv4(host);
}
