#pragma once

#include <string>
#include <vector>

// Scheme, host and port of a server URL: the unit of trust for the orchestrator's address.
class ServerOrigin
{
public:
    // Accepts "https://host[:port][/path]" and "http://" only for a loopback host; no user
    // information, query or fragment. False (origin untouched) for anything else.
    static bool Parse(const std::string& url, ServerOrigin& origin);

    // A base URL that may be used for the orchestrator at all.
    static bool IsAcceptableServerUrl(const std::string& url);

    // The host named by a URL for messages, or the URL itself when it names none.
    static std::string HostForMessage(const std::string& url);

    // True when url is acceptable and its origin equals the origin of one of the trusted URLs.
    static bool IsTrusted(const std::string& url, const std::vector<std::string>& trustedUrls);

    bool operator==(const ServerOrigin& other) const;

private:
    static bool IsLoopbackHost(const std::string& host);

    std::string m_scheme;
    std::string m_host;
    unsigned long m_port = 0;
};
