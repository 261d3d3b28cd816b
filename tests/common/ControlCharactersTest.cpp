#include "ControlCharacters.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One character between two letters, as it arrives inside a name or a host.
wxString Between(wxUint32 c)
{
    wxString text("a");
    text += wxUniChar(c);
    text += "b";
    return text;
}

TEST(ControlCharacters, EscapesEveryCharacterThatBreaksOrHidesText)
{
    const std::vector<std::pair<wxUint32, std::string>> cases = {
        // Controls (Cc): C0, DEL, C1 with the next-line character.
        {0x0000, "\\x00"},
        {0x000A, "\\x0a"},
        {0x001F, "\\x1f"},
        {0x007F, "\\x7f"},
        {0x0080, "\\x80"},
        {0x0085, "\\x85"},
        {0x009F, "\\x9f"},
        // Format characters (Cf): soft hyphen, bidirectional marks and overrides, zero-width
        // characters, invisible operators, deprecated format characters, annotation marks.
        {0x00AD, "\\u00ad"},
        {0x061C, "\\u061c"},
        {0x180E, "\\u180e"},
        {0x200B, "\\u200b"},
        {0x202E, "\\u202e"},
        {0x2061, "\\u2061"},
        {0x2064, "\\u2064"},
        {0x206A, "\\u206a"},
        {0x206F, "\\u206f"},
        {0xFEFF, "\\ufeff"},
        {0xFFF9, "\\ufff9"},
        {0xFFFB, "\\ufffb"},
        // Line and paragraph separators (Zl, Zp).
        {0x2028, "\\u2028"},
        {0x2029, "\\u2029"},
        // Default-ignorable letters and marks: grapheme joiner, Hangul fillers, variation selectors.
        {0x034F, "\\u034f"},
        {0x115F, "\\u115f"},
        {0x1160, "\\u1160"},
        {0x3164, "\\u3164"},
        {0xFE00, "\\ufe00"},
        {0xFE0F, "\\ufe0f"},
        {0xFFA0, "\\uffa0"},
        // Surrogate code points (Cs), which a UTF-32 text can hold alone.
        {0xD800, "\\ud800"},
        {0xDBFF, "\\udbff"},
        {0xDC00, "\\udc00"},
        {0xDFFF, "\\udfff"},
        // Tag characters, beyond the BMP: eight digits so no following text reads as part of it.
        {0xE0000, "\\U000e0000"},
        {0xE0001, "\\U000e0001"},
        {0xE0041, "\\U000e0041"},
        {0xE007F, "\\U000e007f"},
        // Values beyond Unicode.
        {0x110000, "\\U00110000"},
        {0xFFFFFFFF, "\\Uffffffff"},
    };
    for (const auto& [c, escape] : cases) {
        EXPECT_EQ("a" + escape + "b", ToUtf8(ControlCharacters::Escape(Between(c)))) << std::hex << "U+" << c;
    }
}

TEST(ControlCharacters, KeepsVisibleCharacters)
{
    // Letters of several scripts, CJK and a Hangul syllable, a combining accent (a mark, not
    // default-ignorable), visible spaces (no-break, hair, ideographic), an emoji, private use.
    const std::vector<wxUint32> kept = {'A',    '%',    '\\',   0x00DF, 0x00E9, 0x03A9, 0x0416, 0x05D0,  0x0628,
                                        0x0915, 0x4E2D, 0xD55C, 0x0301, 0x00A0, 0x200A, 0x3000, 0x1F600, 0x10FFFD};
    for (const wxUint32 c : kept) {
        EXPECT_EQ(ToUtf8(Between(c)), ToUtf8(ControlCharacters::Escape(Between(c)))) << std::hex << "U+" << c;
    }
}

TEST(ControlCharacters, EscapesEachCharacterOfARunAndKeepsTheTextAround)
{
    // A subdivision flag: the black flag stays, its tag characters do not.
    wxString flag = wxString::FromUTF8("flag \xF0\x9F\x8F\xB4");
    for (const wxUint32 tag : {0xE0067u, 0xE0062u, 0xE007Fu}) {
        flag += wxUniChar(tag);
    }
    flag += wxString::FromUTF8("\xC2\xAD\xE2\x80\xAE"
                               "end");
    EXPECT_EQ("flag \xF0\x9F\x8F\xB4\\U000e0067\\U000e0062\\U000e007f\\u00ad\\u202e"
              "end",
              ToUtf8(ControlCharacters::Escape(flag)));
}

}  // namespace
