/*
 * Builds the client-data JSON text for a FIDO2 login by hand. Each value is escaped for a JSON
 * string, and the origin loses one trailing slash.
 */
#include "Fido2ClientData.h"

#include <cstdio>

namespace fido2 {
namespace {

std::string JsonEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\b':
            escaped += "\\b";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[7];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

}  // namespace

std::string OriginText(const std::string& origin)
{
    if (!origin.empty() && origin.back() == '/') {
        return origin.substr(0, origin.size() - 1);
    }
    return origin;
}

std::string ClientDataText(const std::string& challenge, const std::string& originText)
{
    return "{ \"challenge\": \"" + JsonEscaped(challenge) + "\", \"origin\": \"" + JsonEscaped(originText) +
           "\", \"type\": \"webauthn.get\" }";
}

}  // namespace fido2
