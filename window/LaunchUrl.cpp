#include "LaunchUrl.h"

#include "Utf8Text.h"

#include <wx/uri.h>

namespace {

const char* const LAUNCH_SCHEME = "vantorel-signer";
const wxString TOKEN_KEY = "token=";
const wxString JWT_KEY = "jwt=";
const wxString API_KEY = "&api=";

}  // namespace

bool LaunchUrl::Parse(const wxString& url, std::string& token, std::string& jwt, std::string& api)
{
    wxURI uri;
    if (!uri.Create(url) || !uri.HasScheme() || !uri.HasQuery() || uri.GetScheme() != LAUNCH_SCHEME) {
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

    token = ToUtf8(query.Mid(tokenAt + TOKEN_KEY.length(), jwtAt - tokenAt - TOKEN_KEY.length() - 1));
    jwt = ToUtf8(apiAt == wxString::npos ? query.Mid(jwtStart) : query.Mid(jwtStart, apiAt - jwtStart));
    if (apiAt != wxString::npos) {
        api = ToUtf8(wxURI::Unescape(query.Mid(apiAt + API_KEY.length())));
    }
    return true;
}

wxString LaunchUrl::WithoutCredentials(const wxString& url)
{
    return url.BeforeFirst('?').BeforeFirst('#');
}
