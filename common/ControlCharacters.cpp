#include "ControlCharacters.h"

#include <unicode/uchar.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr wxUint32 LAST_BMP_CODE_POINT = 0xFFFF;
constexpr wxUint32 LAST_CODE_POINT = 0x10FFFF;
constexpr wxUint32 SOFT_HYPHEN = 0x00AD;
constexpr wxUint32 ZERO_WIDTH_NON_JOINER = 0x200C;
constexpr wxUint32 ZERO_WIDTH_JOINER = 0x200D;
constexpr wxUint32 BLACK_FLAG = 0x1F3F4;
constexpr wxUint32 TAG_BASE = 0xE0000;
constexpr wxUint32 CANCEL_TAG = 0xE007F;
// A subdivision code such as "gbsct": a region of two letters or three digits, then at most four
// letters or digits. Longer tag runs would carry text that nobody sees.
constexpr std::size_t LONGEST_SUBDIVISION_CODE = 7;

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

bool ShownByItself(wxUint32 c)
{
    return !IsControl(c) && !BreaksOrHidesText(c);
}

// Asked only of characters that are shown, so never of a value past U+10FFFF.
bool HasCategory(wxUint32 c, std::uint32_t categories)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & categories) != 0;
}

// Pictographs and skin tones: what an emoji sequence joins. Not the digits, "#" and "*" that are
// emoji only as keycap bases, which need no joiner.
bool IsEmojiPicture(wxUint32 c)
{
    const auto codePoint = static_cast<UChar32>(c);
    return u_hasBinaryProperty(codePoint, UCHAR_EXTENDED_PICTOGRAPHIC) != 0 ||
           u_hasBinaryProperty(codePoint, UCHAR_EMOJI_MODIFIER) != 0;
}

// Joiners and the soft hyphen work between letters and marks (a Persian word, a Devanagari
// conjunct after its virama, a German compound); the zero-width joiner also binds emoji into one
// picture (a person and a laptop, a flag and a rainbow).
bool Joins(wxUint32 joiner, wxUint32 neighbour)
{
    return HasCategory(neighbour, U_GC_L_MASK | U_GC_M_MASK) ||
           (joiner == ZERO_WIDTH_JOINER && IsEmojiPicture(neighbour));
}

bool IsJoinerOrSoftHyphen(wxUint32 c)
{
    return c == ZERO_WIDTH_JOINER || c == ZERO_WIDTH_NON_JOINER || c == SOFT_HYPHEN;
}

bool IsVariationSelector(wxUint32 c)
{
    return c <= LAST_CODE_POINT && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR) != 0;
}

// Variation selectors pick a form of letters (Mongolian, CJK ideographs), digits, punctuation and
// symbols (emoji, mathematical signs). A space, a mark or another selector has no form to pick.
bool TakesVariationSelector(wxUint32 c)
{
    return HasCategory(c, U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK);
}

bool IsSubdivisionTag(wxUint32 c)
{
    return (c >= TAG_BASE + '0' && c <= TAG_BASE + '9') || (c >= TAG_BASE + 'a' && c <= TAG_BASE + 'z');
}

// Right after a black flag: the length of the subdivision code's tags and the cancel tag that make
// it a flag's tag sequence, or 0 when they do not follow.
std::size_t FlagTagsLength(const std::vector<wxUint32>& text, std::size_t start)
{
    std::size_t tags = 0;
    while (start + tags < text.size() && tags <= LONGEST_SUBDIVISION_CODE && IsSubdivisionTag(text[start + tags])) {
        ++tags;
    }
    const std::size_t end = start + tags;
    if (tags == 0 || tags > LONGEST_SUBDIVISION_CODE || end == text.size() || text[end] != CANCEL_TAG) {
        return 0;
    }
    return tags + 1;
}

// Which characters of the text are shown as they are. A joiner, soft hyphen or variation
// selector counts its neighbours only when they are shown themselves, so that no escaped
// character makes room for an invisible one; tags are shown only within a whole flag.
std::vector<bool> ShownAsTheyAre(const std::vector<wxUint32>& text)
{
    std::vector<bool> shown(text.size(), false);
    std::size_t flagEnd = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wxUint32 c = text[i];
        const bool afterShown = i > 0 && shown[i - 1];
        if (ShownByItself(c)) {
            shown[i] = true;
            if (c == BLACK_FLAG) {
                flagEnd = i + 1 + FlagTagsLength(text, i + 1);
            }
        } else if (i < flagEnd) {
            shown[i] = true;
        } else if (IsJoinerOrSoftHyphen(c)) {
            shown[i] = afterShown && Joins(c, text[i - 1]) && i + 1 < text.size() && ShownByItself(text[i + 1]) &&
                       Joins(c, text[i + 1]);
        } else if (IsVariationSelector(c)) {
            shown[i] = afterShown && TakesVariationSelector(text[i - 1]);
        }
    }
    return shown;
}

wxString EscapeOf(wxUint32 c)
{
    if (IsControl(c)) {
        return wxString::Format("\\x%02x", static_cast<unsigned>(c));
    }
    if (c <= LAST_BMP_CODE_POINT) {
        return wxString::Format("\\u%04x", static_cast<unsigned>(c));
    }
    return wxString::Format("\\U%08x", static_cast<unsigned>(c));
}

}  // namespace

wxString ControlCharacters::Escape(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 value = c.GetValue();
        if (ShownByItself(value)) {
            escaped += c;
        } else {
            escaped += EscapeOf(value);
        }
    }
    return escaped;
}

wxString ControlCharacters::EscapeKeepingSequences(const wxString& text)
{
    std::vector<wxUint32> codePoints;
    codePoints.reserve(text.length());
    for (const wxUniChar c : text) {
        codePoints.push_back(c.GetValue());
    }
    const std::vector<bool> shown = ShownAsTheyAre(codePoints);
    wxString escaped;
    escaped.reserve(text.length());
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        if (shown[i]) {
            escaped += wxUniChar(codePoints[i]);
        } else {
            escaped += EscapeOf(codePoints[i]);
        }
    }
    return escaped;
}
