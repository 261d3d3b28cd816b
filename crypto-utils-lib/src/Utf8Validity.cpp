/*
 * Checks UTF-8 one sequence at a time. Each lead byte sets the sequence length and a narrowed
 * range for the byte after it, and later bytes must be plain continuations. A bad lead, a short
 * tail or an out-of-range byte ends the check with false.
 */
#include "Utf8Validity.h"

#include <cstddef>

namespace {

// A lead byte: the length of its sequence and the range of the byte after it, which is narrower
// than 0x80..0xBF where an overlong form, a surrogate or a value past U+10FFFF would begin.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

constexpr unsigned char CONTINUATION_LOW = 0x80;
constexpr unsigned char CONTINUATION_HIGH = 0xBF;

Lead leadOf(unsigned char byte)
{
    if (byte < 0x80) {
        return {1, 0, 0};
    }
    // 0xC0 and 0xC1 fall through to length 0, since they could only start overlong two-byte forms.
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, CONTINUATION_LOW, CONTINUATION_HIGH};
    }
    if (byte == 0xE0) {
        return {3, 0xA0, CONTINUATION_HIGH};
    }
    // 0xED followed by 0xA0..0xBF would encode U+D800..U+DFFF, the UTF-16 surrogates.
    if (byte == 0xED) {
        return {3, CONTINUATION_LOW, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3, CONTINUATION_LOW, CONTINUATION_HIGH};
    }
    if (byte == 0xF0) {
        return {4, 0x90, CONTINUATION_HIGH};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4, CONTINUATION_LOW, CONTINUATION_HIGH};
    }
    if (byte == 0xF4) {
        return {4, CONTINUATION_LOW, 0x8F};
    }
    return {0, 0, 0};
}

bool inRange(char character, unsigned char low, unsigned char high)
{
    const auto byte = static_cast<unsigned char>(character);
    return byte >= low && byte <= high;
}

}  // namespace

bool isUtf8(const std::string& text)
{
    std::size_t index = 0;
    while (index < text.size()) {
        const Lead lead = leadOf(static_cast<unsigned char>(text[index]));
        // The length test comes before any continuation is read. A lead 0xE2 with one byte left
        // therefore returns false without reading past the end, and the subtraction cannot wrap
        // because index < size.
        if (lead.length == 0 || text.size() - index < lead.length) {
            return false;
        }
        for (std::size_t next = 1; next < lead.length; ++next) {
            const bool second = next == 1;
            if (!inRange(text[index + next], second ? lead.low : CONTINUATION_LOW,
                         second ? lead.high : CONTINUATION_HIGH)) {
                return false;
            }
        }
        index += lead.length;
    }
    return true;
}
