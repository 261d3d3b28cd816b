/*
 * Decodes base32 one character at a time. base32Value maps each character to a 5-bit value or to a
 * skip, end or invalid marker. base32_decode shifts the values into a bit buffer and writes a byte
 * whenever eight bits are available.
 */
#include "Base32.h"

namespace {

constexpr int SKIP = -2;
constexpr int END = -3;
constexpr int INVALID = -1;

// The 5-bit value of a character, or one of the markers above.
int base32Value(char character)
{
    switch (character) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '-':
        return SKIP;
    case '\0':
    case '=':
        return END;
    case '0':
        character = 'O';
        break;
    case '1':
        character = 'L';
        break;
    case '8':
        character = 'B';
        break;
    default:
        break;
    }
    if (character >= 'A' && character <= 'Z') {
        return character - 'A';
    }
    if (character >= 'a' && character <= 'z') {
        return character - 'a';
    }
    if (character >= '2' && character <= '7') {
        return character - '2' + 26;
    }
    return INVALID;
}

}  // namespace

int base32_decode(const char* text, unsigned char* out, unsigned long outLen)
{
    // A null output is allowed only with outLen 0, which writes nothing and returns 0.
    if (text == nullptr || (out == nullptr && outLen > 0)) {
        return -1;
    }

    unsigned int bitBuffer = 0;
    unsigned int bufferedBits = 0;
    unsigned long count = 0;
    // The loop also stops once outLen bytes are written, so any text after that is never examined.
    for (const char* next = text; count < outLen; ++next) {
        const int value = base32Value(*next);
        if (value == SKIP) {
            continue;
        }
        if (value == END) {
            break;
        }
        if (value == INVALID) {
            return -1;
        }
        // The buffer never holds more than 12 bits: at most 7 left over plus 5 new ones.
        bitBuffer = (bitBuffer << 5) | static_cast<unsigned int>(value);
        bufferedBits += 5;
        if (bufferedBits >= 8) {
            bufferedBits -= 8;
            // For "ME", M=12 and E=4 give 12<<5|4 = 388 in 10 bits; 388>>2 = 97 is written, and
            // the 2 remaining bits (0) stay buffered.
            out[count++] = static_cast<unsigned char>(bitBuffer >> bufferedBits);
            bitBuffer &= (1u << bufferedBits) - 1;
        }
    }
    // Fewer than 8 leftover bits are dropped.
    if (count < outLen) {
        out[count] = 0;
    }
    return static_cast<int>(count);
}
