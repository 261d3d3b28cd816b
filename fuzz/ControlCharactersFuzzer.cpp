// A document name, a server's message or a host name as it reaches the pane and the dialogs, read
// as UTF-8 or, when it is not UTF-8, as 32-bit code units (which reach surrogates and values
// past U+10FFFF). Whatever the text: what stays unescaped holds no control, bidirectional control
// or line break, and no invisible character outside the sequence that needs it; escaping again
// changes nothing; the full escape of the output is the full escape of the text; ASCII is
// escaped as by the full escape; the HTML form holds no markup.
#include "ControlCharacters.h"
#include "FuzzInput.h"
#include "HtmlText.h"

#include <unicode/uchar.h>

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr wxUint32 LAST_CODE_POINT = 0x10FFFF;
constexpr wxUint32 ZERO_WIDTH_NON_JOINER = 0x200C;
constexpr wxUint32 ZERO_WIDTH_JOINER = 0x200D;
constexpr wxUint32 SOFT_HYPHEN = 0x00AD;
constexpr wxUint32 BLACK_FLAG = 0x1F3F4;
constexpr wxUint32 FIRST_TAG = 0xE0020;
constexpr wxUint32 CANCEL_TAG = 0xE007F;

wxString inputText(const std::string& bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (bytes.empty() || !utf8.empty()) {
        return utf8;
    }
    wxString units;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        wxUint32 unit = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            unit |= static_cast<wxUint32>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        }
        units += wxUniChar(unit);
    }
    return units;
}

std::vector<wxUint32> codePoints(const wxString& text)
{
    std::vector<wxUint32> points;
    for (const wxUniChar c : text) {
        points.push_back(c.GetValue());
    }
    return points;
}

// What the full escape leaves alone is visible by itself.
bool isVisible(wxUint32 c)
{
    return ControlCharacters::Escape(wxString(wxUniChar(c))) == wxString(wxUniChar(c));
}

bool isSpace(wxUint32 c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool isVariationSelector(wxUint32 c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR) != 0;
}

bool isTag(wxUint32 c)
{
    return c >= FIRST_TAG && c <= CANCEL_TAG;
}

// A neighbour that an invisible character may lean on: visible and no space, or (before a
// joiner, as in an emoji sequence) a variation selector.
bool holds(wxUint32 neighbour)
{
    return (isVisible(neighbour) && !isSpace(neighbour)) || isVariationSelector(neighbour);
}

// The tag run around position i starts right after a black flag and ends in a cancel tag.
bool insideFlag(const std::vector<wxUint32>& text, std::size_t i)
{
    std::size_t start = i;
    while (start > 0 && isTag(text[start - 1]) && text[start - 1] != CANCEL_TAG) {
        --start;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != CANCEL_TAG && isTag(text[end])) {
        ++end;
    }
    return start > 0 && text[start - 1] == BLACK_FLAG && end < text.size() && text[end] == CANCEL_TAG && end > start;
}

void checkInvisiblesSitInSequences(const wxString& shown)
{
    const std::vector<wxUint32> text = codePoints(shown);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wxUint32 c = text[i];
        fuzz::check(c <= LAST_CODE_POINT);
        fuzz::check(u_charType(static_cast<UChar32>(c)) != U_CONTROL_CHAR);
        fuzz::check(u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL) == 0);
        if (isVisible(c)) {
            continue;
        }
        if (c == ZERO_WIDTH_JOINER || c == ZERO_WIDTH_NON_JOINER || c == SOFT_HYPHEN) {
            fuzz::check(i > 0 && i + 1 < text.size() && holds(text[i - 1]) && isVisible(text[i + 1]) &&
                        !isSpace(text[i + 1]));
        } else if (isVariationSelector(c)) {
            fuzz::check(i > 0 && isVisible(text[i - 1]) && !isSpace(text[i - 1]));
        } else {
            fuzz::check(isTag(c) && insideFlag(text, i));
        }
    }
}

void checkMarkupIsEscaped(const wxString& html)
{
    static const char* const ENTITIES[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
    for (std::size_t i = 0; i < html.length(); ++i) {
        const wxUint32 c = html[i].GetValue();
        fuzz::check(c != '<' && c != '>' && c != '"' && c != '\'');
        if (c == '&') {
            bool known = false;
            for (const char* entity : ENTITIES) {
                known = known || html.compare(i, std::char_traits<char>::length(entity), entity) == 0;
            }
            fuzz::check(known);
        }
    }
}

bool isAscii(const wxString& text)
{
    for (const wxUniChar c : text) {
        if (c.GetValue() > 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = inputText(std::string(reinterpret_cast<const char*>(data), size));
    const wxString escaped = ControlCharacters::Escape(text);
    const wxString shown = ControlCharacters::EscapeKeepingSequences(text);

    checkInvisiblesSitInSequences(shown);
    for (const wxUniChar c : escaped) {
        fuzz::check(isVisible(c.GetValue()));
    }
    fuzz::check(ControlCharacters::EscapeKeepingSequences(shown) == shown);
    fuzz::check(ControlCharacters::Escape(escaped) == escaped);
    fuzz::check(ControlCharacters::Escape(shown) == escaped);
    if (isAscii(text)) {
        fuzz::check(shown == escaped);
        if (!escaped.Contains("\\")) {
            fuzz::check(shown == text);
        }
    }

    checkMarkupIsEscaped(HtmlText::Escape(text));
    checkMarkupIsEscaped(HtmlText::EscapeKeepingSequences(text));
    return 0;
}
