#pragma once

#include <wx/string.h>

#include <string>

// The launch URL of the "vantorel-signer" scheme: "token=", one separator, "jwt=" and an
// optional percent-encoded "&api=" base URL, in that order in the query.
class LaunchUrl {
public:
    // True when the URL is accepted; only then are the outputs written. The token and the JWT
    // are kept as they stand in the query; the base URL is percent-decoded and api is written
    // only when the link carries one.
    static bool Parse(const wxString& url, std::string& token, std::string& jwt, std::string& api);

    // The URL without its query and fragment, which carry credentials: safe to log.
    static wxString WithoutCredentials(const wxString& url);
};
