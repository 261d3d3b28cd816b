#pragma once

#include <cstddef>

// The largest file each input of the token layer reads into memory: far beyond what a user
// meets, so that only a mistaken or hostile file is refused, before it is read.
constexpr std::size_t MEBIBYTE = 1024 * 1024;

// A private key is a few KiB.
constexpr std::size_t MAX_KEY_FILE_SIZE = MEBIBYTE;
// A certificate, or a PEM chain of them, is a few KiB.
constexpr std::size_t MAX_CERTIFICATE_FILE_SIZE = MEBIBYTE;
// A CA file may be a system bundle: Debian's holds some 140 CAs in about 200 KiB.
constexpr std::size_t MAX_CA_FILE_SIZE = 16 * MEBIBYTE;
// A document to sign, its detached data, or a signature that carries the document: documents
// can be large, and each is held whole in memory while it is signed or verified, so the bound
// is generous for any document a person signs and still far from exhausting memory.
constexpr std::size_t MAX_DOCUMENT_FILE_SIZE = 256 * MEBIBYTE;
