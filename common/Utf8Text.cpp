/*
 * Checks that a wxString holds only Unicode scalar values, then converts it to UTF-8, giving an
 * empty string when the check fails.
 */
#include "Utf8Text.h"

namespace {

constexpr wxUint32 FIRST_SURROGATE = 0xD800;
constexpr wxUint32 LAST_SURROGATE = 0xDFFF;
constexpr wxUint32 LAST_CODE_POINT = 0x10FFFF;

}  // namespace

bool HasUtf8Form(const wxString& text)
{
    for (const wxUniChar c : text) {
        const wxUint32 value = c.GetValue();
        if ((value >= FIRST_SURROGATE && value <= LAST_SURROGATE) || value > LAST_CODE_POINT) {
            return false;
        }
    }
    return true;
}

std::string ToUtf8(const wxString& text)
{
    if (!HasUtf8Form(text)) {
        return std::string();
    }
    const wxScopedCharBuffer buffer = text.utf8_str();
    // The length is passed explicitly, so embedded NUL characters are kept.
    return std::string(buffer.data(), buffer.length());
}
