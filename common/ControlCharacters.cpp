#include "ControlCharacters.h"

namespace {

constexpr wxUint32 LAST_C0_CONTROL = 0x1F;
constexpr wxUint32 DELETE = 0x7F;
constexpr wxUint32 LAST_C1_CONTROL = 0x9F;

bool IsControl(wxUint32 c)
{
    return c <= LAST_C0_CONTROL || (c >= DELETE && c <= LAST_C1_CONTROL);
}

// Line and paragraph separators, the marks, embeddings, overrides and isolates of bidirectional
// text (the Arabic letter mark among them), and the zero-width characters that hide text.
bool ChangesTheLine(wxUint32 c)
{
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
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
        } else if (ChangesTheLine(value)) {
            escaped += wxString::Format("\\u%04x", static_cast<unsigned>(value));
        } else {
            escaped += c;
        }
    }
    return escaped;
}
