#include "ControlCharacters.h"

#include <unicode/uchar.h>

namespace {

constexpr wxUint32 LAST_BMP_CODE_POINT = 0xFFFF;
constexpr wxUint32 LAST_CODE_POINT = 0x10FFFF;

bool IsControl(wxUint32 c)
{
    return c <= LAST_CODE_POINT && u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR;
}

// Format characters, line and paragraph separators and default-ignorable code points break a
// line, turn it around or stay invisible between letters. A UTF-32 text can also hold values that
// are no characters at all, lone surrogates and values past the last code point: none of these
// may pass through to a log record or a dialog line.
bool BreaksOrHidesText(wxUint32 c)
{
    if (c > LAST_CODE_POINT) {
        return true;
    }
    const auto codePoint = static_cast<UChar32>(c);
    switch (u_charType(codePoint)) {
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
    }
}

}  // namespace

wxString ControlCharacters::Escape(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 value = c.GetValue();
        if (IsControl(value)) {
            escaped += wxString::Format("\\x%02x", static_cast<unsigned>(value));
        } else if (!BreaksOrHidesText(value)) {
            escaped += c;
        } else if (value <= LAST_BMP_CODE_POINT) {
            escaped += wxString::Format("\\u%04x", static_cast<unsigned>(value));
        } else {
            escaped += wxString::Format("\\U%08x", static_cast<unsigned>(value));
        }
    }
    return escaped;
}
