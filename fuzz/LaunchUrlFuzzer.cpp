// A launch link as a page or another program hands it over, read as UTF-8 or, when it is not
// UTF-8, byte by byte as Latin-1. Whatever the link: the parser and the origin rule do not
// crash, a refused link writes nothing, an accepted one gives well-formed UTF-8 only, and the
// link's api sends the run only to a server of a trusted origin.
#include "FuzzInput.h"
#include "LaunchUrl.h"
#include "ServerOrigin.h"
#include "Utf8Text.h"

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> TRUSTED = {"https://sign.example.com/api", "http://127.0.0.1:8443"};

wxString linkText(const std::string& bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    return utf8.empty() ? wxString(bytes.data(), wxConvISO8859_1, bytes.size()) : utf8;
}

void checkOriginRule(const std::string& url)
{
    const std::optional<ServerOrigin> origin = ServerOrigin::Of(url);
    fuzz::check(ServerOrigin::SameOrigin(url, url));
    ServerOrigin::HostForMessage(url);
    if (ServerOrigin::IsAcceptableServerUrl(url)) {
        fuzz::check(origin.has_value() && !origin->Host().empty());
        fuzz::check(
            url.rfind("https://", 0) == 0 ||
            (url.rfind("http://", 0) == 0 && (origin->Host() == "localhost" || origin->Host().rfind("127.", 0) == 0)));
    }
    if (ServerOrigin::IsTrusted(url, TRUSTED)) {
        fuzz::check(std::any_of(TRUSTED.begin(), TRUSTED.end(), [&origin](const std::string& trusted) {
            return *ServerOrigin::Of(trusted) == *origin;
        }));
        fuzz::check(origin->Host() == "sign.example.com" || origin->Host() == "127.0.0.1");
    }
}

// The toolkit's decoder refuses every other ill-formed sequence, but lets surrogates through.
bool isWellFormedUtf8(const std::string& text)
{
    const wxString decoded = wxString::FromUTF8(text.data(), text.size());
    return (text.empty() || !decoded.empty()) && HasUtf8Form(decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const wxString link = linkText(bytes);
    fuzz::check(!LaunchUrl::WithoutCredentials(link).Contains("?"));

    std::string token = "\x01", jwt = "\x01", api = "\x01";
    if (!LaunchUrl::Parse(link, token, jwt, api)) {
        fuzz::check(token == "\x01" && jwt == "\x01" && api == "\x01");
    } else {
        fuzz::check(isWellFormedUtf8(token) && isWellFormedUtf8(jwt));
        if (api != "\x01") {
            fuzz::check(isWellFormedUtf8(api));
            checkOriginRule(api);
        }
    }
    checkOriginRule(bytes);
    return 0;
}
