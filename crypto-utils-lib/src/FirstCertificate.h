#pragma once

#include <mbedtls/x509_crt.h>

#include <cstddef>

// The first certificate of a PEM or DER input, into an empty chain. Read as
// mbedtls_x509_crt_parse reads (PEM when the input ends with a zero byte counted in length
// and holds a certificate header; a PEM block that does not parse is passed over), but it
// stops at the first certificate that parses: that parser reads every certificate of its
// input, in time that grows with the square of their number. 0 when a certificate was parsed;
// otherwise the first mbed TLS code met, or MBEDTLS_ERR_X509_CERT_UNKNOWN_FORMAT when the
// input held no certificate block at all.
int iParseFirstCertificate(mbedtls_x509_crt* chain, const unsigned char* bytes, std::size_t length);
