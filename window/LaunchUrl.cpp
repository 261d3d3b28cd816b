#include "LaunchUrl.h"

#include "Utf8Text.h"

#include <wx/uri.h>

#include <optional>

namespace {

const char* const LAUNCH_SCHEME = "vantorel-signer";
const wxString TOKEN_KEY = "token=";
const wxString JWT_KEY = "jwt=";
const wxString API_KEY = "&api=";

}  // namespace

bool LaunchUrl::Parse(const wxString& url, std::string& token, std::string& jwt, std::string& api)
{
    // Ill-formed UTF-8 (a surrogate, a CESU-8 pair) is no link: it would reach the log and the
    // service as bytes no other program reads the same way.
    wxURI uri;
    if (!HasUtf8Form(url) || !uri.Create(url) || !uri.HasScheme() || !uri.HasQuery() ||
        uri.GetScheme() != LAUNCH_SCHEME) {
        return false;
    }
    const wxString query = uri.GetQuery();
    const size_t tokenAt = query.find(TOKEN_KEY);
    if (tokenAt == wxString::npos) {
        return false;
    }
    const size_t jwtAt = query.find(JWT_KEY, tokenAt);
    // One separator character must stand between the token and "jwt="; without it the token
    // would have a negative length.
    if (jwtAt == wxString::npos || jwtAt < tokenAt + TOKEN_KEY.length() + 1) {
        return false;
    }
    const size_t jwtStart = jwtAt + JWT_KEY.length();
    const size_t apiAt = query.find(API_KEY, jwtStart);
    std::optional<std::string> baseUrl;
    if (apiAt != wxString::npos) {
        const wxString encoded = query.Mid(apiAt + API_KEY.length());
        const wxString decoded = wxURI::Unescape(encoded);
        // A base URL that does not decode must not leave the run on the configured server as if
        // the link had named none.
        if (decoded.empty() != encoded.empty() || !HasUtf8Form(decoded)) {
            return false;
        }
        baseUrl = ToUtf8(decoded);
    }

    token = ToUtf8(query.Mid(tokenAt + TOKEN_KEY.length(), jwtAt - tokenAt - TOKEN_KEY.length() - 1));
    jwt = ToUtf8(apiAt == wxString::npos ? query.Mid(jwtStart) : query.Mid(jwtStart, apiAt - jwtStart));
    if (baseUrl) {
        api = *baseUrl;
    }
    return true;
}

wxString LaunchUrl::WithoutCredentials(const wxString& url)
{
    return url.BeforeFirst('?').BeforeFirst('#');
}
