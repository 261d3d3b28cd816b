/*
 * Builds RFC 7512 pkcs11 object URIs. Ids and token identity texts go byte by byte through one
 * encoder, then are joined as id and type attributes, optionally followed by the token's label,
 * manufacturer, model and serial.
 */
#include "TokenUri.h"

namespace {

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Treats the text's chars as raw bytes, so a multibyte UTF-8 character in a label is encoded one
// byte at a time.
std::string encodedText(const std::string& text)
{
    return percentEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

std::string percentEncode(const unsigned char* bytes, std::size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(length * 3);
    for (std::size_t index = 0; index < length; ++index) {
        const unsigned char byte = bytes[index];
        if (isUnreserved(byte)) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            // High nibble, then low nibble: byte 0x2F gives "%2F" and a space (0x20) gives "%20".
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

std::string idObjectUri(const unsigned char* id, std::size_t idLength, const char* type)
{
    return "pkcs11:id=" + percentEncode(id, idLength) + ";type=" + type;
}

std::string tokenObjectUri(const TokenIdentity& token, const unsigned char* id, std::size_t idLength, const char* type)
{
    return idObjectUri(id, idLength, type) + ";token=" + encodedText(token.label) +
           ";manufacturer=" + encodedText(token.manufacturer) + ";model=" + encodedText(token.model) +
           ";serial=" + encodedText(token.serial);
}
