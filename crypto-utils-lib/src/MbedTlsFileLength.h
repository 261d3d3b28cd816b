#pragma once

#include <cstddef>

// How much of a file's content mbed TLS's own file reader (under mbedtls_x509_crt_parse_file)
// hands its parsers: the size bytes, and the zero byte that must follow them only when the text
// holds "-----BEGIN " before any zero byte. That counted zero is what makes the parsers read
// PEM; any other file is parsed as the bytes it holds, so that a DER file cut short is never
// completed by a zero it does not hold.
std::size_t mbedTlsFileLength(const unsigned char* content, std::size_t size);
