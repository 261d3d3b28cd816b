/*
 * Constants shared by the software authenticator and its HID transport: CTAP status codes, CTAP2
 * command bytes, PIN/UV token permission bits, authenticatorData flag bits and COSE algorithm
 * identifiers.
 */
#pragma once

#include <cstdint>

// CTAP status codes the software authenticator answers with.
namespace vantorel::testing::ctap {

constexpr std::uint8_t OK = 0x00;
constexpr std::uint8_t INVALID_COMMAND = 0x01;
constexpr std::uint8_t INVALID_PARAMETER = 0x02;
constexpr std::uint8_t INVALID_CBOR = 0x12;
constexpr std::uint8_t MISSING_PARAMETER = 0x14;
constexpr std::uint8_t CREDENTIAL_EXCLUDED = 0x19;
constexpr std::uint8_t UNSUPPORTED_ALGORITHM = 0x26;
constexpr std::uint8_t OPERATION_DENIED = 0x27;
constexpr std::uint8_t UNSUPPORTED_OPTION = 0x2B;
constexpr std::uint8_t INVALID_OPTION = 0x2C;
constexpr std::uint8_t NO_CREDENTIALS = 0x2E;
constexpr std::uint8_t USER_ACTION_TIMEOUT = 0x2F;
constexpr std::uint8_t NOT_ALLOWED = 0x30;
constexpr std::uint8_t PIN_INVALID = 0x31;
constexpr std::uint8_t PIN_BLOCKED = 0x32;
constexpr std::uint8_t PIN_AUTH_INVALID = 0x33;
constexpr std::uint8_t PIN_AUTH_BLOCKED = 0x34;
constexpr std::uint8_t PIN_NOT_SET = 0x35;
constexpr std::uint8_t PIN_REQUIRED = 0x36;
constexpr std::uint8_t INVALID_SUBCOMMAND = 0x3E;

// CTAP2 commands.
constexpr std::uint8_t MAKE_CREDENTIAL = 0x01;
constexpr std::uint8_t GET_ASSERTION = 0x02;
constexpr std::uint8_t GET_INFO = 0x04;
constexpr std::uint8_t CLIENT_PIN = 0x06;

// PIN/UV token permissions.
constexpr std::uint8_t PERMISSION_MAKE_CREDENTIAL = 0x01;
// Bits ORed into a token's permissions byte; a legacy PIN token gets both, 0x03.
constexpr std::uint8_t PERMISSION_GET_ASSERTION = 0x02;

// authenticatorData flags.
constexpr std::uint8_t FLAG_USER_PRESENT = 0x01;
constexpr std::uint8_t FLAG_USER_VERIFIED = 0x04;
// ORed into the flags byte, for example 0x41 for a new credential with presence, or 0x45 when
// verified too.
constexpr std::uint8_t FLAG_ATTESTED_CREDENTIAL = 0x40;

// COSE registry values: -7 is ECDSA with P-256 and SHA-256, and -25 is ECDH-ES with HKDF-SHA-256.
constexpr std::int64_t COSE_ALG_ES256 = -7;
constexpr std::int64_t COSE_ALG_ECDH_ES_HKDF_256 = -25;

}  // namespace vantorel::testing::ctap
