#pragma once

// Decodes RFC 4648 base32 text, case-insensitively, into at most outLen bytes. Blanks, tabs,
// line breaks and "-" are skipped; "0", "1" and "8" are read as "O", "L" and "B"; "=" or the
// end of the text ends the input. Writes a terminating zero byte when room is left.
// Returns the number of bytes written, or -1 for a null text or output, or for a character
// outside the alphabet (bytes already written stay in out).
int base32_decode(const char* text, unsigned char* out, unsigned long outLen);
