#pragma once

// Key usage of a token CSR, chosen as a bit set of these values; other bits are ignored.
enum : int {
    KEY_EXT_DIGITAL_SIGNATURE = 1,
    KEY_EXT_KEY_CERT_SIGN = 2,
    KEY_EXT_NON_REPUDIATION = 4,
};
using TKeyExtensions = int;

// The X.509 key usage byte of the set (mbed TLS's flags); 0 when no known bit is present.
unsigned char keyUsageOf(TKeyExtensions extensions);
