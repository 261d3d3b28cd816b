/*
 * Re-encodes a libfido2 credential's format, authenticator data and attestation statement as one
 * CBOR map with integer keys. appendHead writes the shortest CBOR head for the format text's
 * length. The other two members are copied as bytes that are already CBOR-encoded.
 */
#include "RawAttestation.h"

#include <cstring>

namespace webauthn {
namespace {

// 0xA3 is a CBOR map (major type 5) of three pairs. The keys 1 to 3 are small unsigned integers of
// one byte each, and 0x60 is text string major type 3 with the argument bits left at zero.
constexpr std::uint8_t MAP_OF_THREE = 0xA3;
constexpr std::uint8_t MAJOR_TEXT = 0x60;
constexpr std::uint8_t KEY_FMT = 0x01;
constexpr std::uint8_t KEY_AUTH_DATA = 0x02;
constexpr std::uint8_t KEY_ATT_STMT = 0x03;

// A CBOR head in shortest form: the major type with the argument inline, or in 1, 2, 4 or 8
// bytes after it.
void appendHead(std::vector<std::uint8_t>& out, std::uint8_t majorType, std::uint64_t argument)
{
    // For example, argument 300 exceeds 0xFF, so two bytes follow: 0x79 (0x60 | 25), then 0x01 and
    // 0x2C; a six-letter format gets only the single byte 0x66.
    if (argument < 24) {
        out.push_back(static_cast<std::uint8_t>(majorType | argument));
        return;
    }
    int byteCount = 8;
    std::uint8_t additional = 27;
    if (argument <= 0xFF) {
        byteCount = 1;
        additional = 24;
    } else if (argument <= 0xFFFF) {
        byteCount = 2;
        additional = 25;
    } else if (argument <= 0xFFFFFFFF) {
        byteCount = 4;
        additional = 26;
    }
    out.push_back(static_cast<std::uint8_t>(majorType | additional));
    // The argument is written big-endian, as CBOR requires, with the highest byte first.
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(argument >> shift));
    }
}

void appendBytes(std::vector<std::uint8_t>& out, const unsigned char* bytes, std::size_t length)
{
    out.insert(out.end(), bytes, bytes + length);
}

}  // namespace

std::vector<std::uint8_t> rebuildMakeCredentialReply(const fido_cred_t* credential)
{
    const char* format = fido_cred_fmt(credential);
    const unsigned char* authData = fido_cred_authdata_ptr(credential);
    const unsigned char* attStmt = fido_cred_attstmt_ptr(credential);
    if (format == nullptr || authData == nullptr || attStmt == nullptr) {
        return {};
    }
    const std::size_t formatLength = std::strlen(format);
    std::vector<std::uint8_t> reply;
    reply.push_back(MAP_OF_THREE);
    reply.push_back(KEY_FMT);
    appendHead(reply, MAJOR_TEXT, formatLength);
    appendBytes(reply, reinterpret_cast<const unsigned char*>(format), formatLength);
    reply.push_back(KEY_AUTH_DATA);
    appendBytes(reply, authData, fido_cred_authdata_len(credential));
    reply.push_back(KEY_ATT_STMT);
    appendBytes(reply, attStmt, fido_cred_attstmt_len(credential));
    return reply;
}

}  // namespace webauthn
