#pragma once

#include <optional>
#include <string>
#include <vector>

// Scheme, host and port of a URL: the unit in which the client trusts a server and keeps the
// session cookie it set. Scheme and host compare without regard to case; a URL without a port
// has its scheme's default port.
class ServerOrigin {
public:
    // The origin of an absolute http or https URL with a host. Nothing for any other text,
    // including one that the URL parser would have to escape: the HTTP client could read it
    // differently.
    static std::optional<ServerOrigin> Of(const std::string& url);

    // True when both URLs have the same origin; a text without an origin matches only itself.
    static bool SameOrigin(const std::string& url, const std::string& otherUrl);

    // A base URL that may be used for the orchestrator at all: "https://host[:port][/path]",
    // and "http://" only for a loopback host, with the scheme written in lower case; no user
    // information, query or fragment.
    static bool IsAcceptableServerUrl(const std::string& url);

    // The host named by a URL for messages, or the URL itself when it names none.
    static std::string HostForMessage(const std::string& url);

    // True when url is acceptable and its origin equals the origin of an acceptable trusted URL.
    static bool IsTrusted(const std::string& url, const std::vector<std::string>& trustedUrls);

    // The host, in lower case.
    const std::string& Host() const { return m_host; }

    bool operator==(const ServerOrigin& other) const;

private:
    ServerOrigin(std::string scheme, std::string host, unsigned long port);

    static bool IsLoopbackHost(const std::string& host);

    std::string m_scheme;
    std::string m_host;
    unsigned long m_port;
};
