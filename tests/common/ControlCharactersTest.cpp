#include "ControlCharacters.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <wx/string.h>

#include <initializer_list>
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

// A text of code points, for those that no UTF-8 literal can hold (surrogates, values past
// U+10FFFF) and to show where each invisible character stands.
wxString Text(std::initializer_list<wxUint32> codePoints)
{
    wxString text;
    for (const wxUint32 c : codePoints) {
        text += wxUniChar(c);
    }
    return text;
}

// Names, messages and flags as their writers wrote them: each invisible character sits inside the
// sequence that needs it.
const std::vector<std::pair<const char*, const char*>> WRITTEN = {
    {"Persian name, zero-width non-joiner", "گزارش\u200cها.pdf"},
    {"Devanagari half form, virama and zero-width joiner", "क्\u200dष"},
    {"Devanagari explicit virama, zero-width non-joiner", "क्\u200cष"},
    {"Sinhala conjunct, al-lakuna and zero-width joiner", "ශ්\u200dරී"},
    {"German compound, soft hyphen", "Schiff\u00adfahrt.pdf"},
    {"soft hyphen after a combining mark", "Bu\u0308\u00adcher"},
    {"emoji sequence, man and laptop", "\U0001f468\u200d\U0001f4bb"},
    {"emoji sequence, family", "\U0001f468\u200d\U0001f469\u200d\U0001f467"},
    {"emoji sequence with a skin tone", "\U0001f469\U0001f3fd\u200d\U0001f4bb"},
    {"emoji sequence with a variation selector, rainbow flag", "\U0001f3f3\ufe0f\u200d\U0001f308"},
    {"emoji sequence, pirate flag", "\U0001f3f4\u200d\u2620\ufe0f"},
    {"emoji presentation selector after a heart", "\u2764\ufe0f"},
    {"text presentation selector after a face", "\u263a\ufe0e"},
    {"keycap", "#\ufe0f\u20e3"},
    {"CJK ideograph, ideographic variation selector", "\u845b\U000e0100"},
    {"CJK ideograph, standardized variation selector", "\u4e0d\ufe00"},
    {"mathematical sign, variation selector", "\u2269\ufe00"},
    {"Mongolian letter, free variation selector one", "\u1820\u180b"},
    {"Mongolian letter, free variation selector four", "\u1822\u180f"},
    {"Mongolian word, selector inside", "\u182e\u1823\u180b\u1829\u182d\u1824\u182f"},
    {"flag of England", "\U0001f3f4\U000e0067\U000e0062\U000e0065\U000e006e\U000e0067\U000e007f"},
    {"flag of Scotland", "\U0001f3f4\U000e0067\U000e0062\U000e0073\U000e0063\U000e0074\U000e007f"},
    {"flag with the longest subdivision code",
     "\U0001f3f4\U000e0067\U000e0062\U000e0031\U000e0032\U000e0033\U000e0061\U000e0062\U000e007f"},
};

TEST(ControlCharactersKeepingSequences, ShowsWhatWritingNeedsAsItIs)
{
    for (const auto& [name, written] : WRITTEN) {
        for (const std::string& text : {std::string(written), "Vertrag " + std::string(written) + " (2).pdf"}) {
            EXPECT_EQ(text, ToUtf8(ControlCharacters::EscapeKeepingSequences(wxString::FromUTF8(text)))) << name;
        }
    }
}

// Controls, bidirectional controls, line breaks, invisible operators, other invisible characters,
// surrogates and values past U+10FFFF are escaped wherever they stand, also between letters of a
// word that a joiner may sit in.
TEST(ControlCharactersKeepingSequences, EscapesWhatReordersBreaksOrHidesTextEverywhere)
{
    const std::vector<std::pair<wxUint32, std::string>> escaped = {
        {0x0000, "\\x00"},   {0x000A, "\\x0a"},        {0x001F, "\\x1f"},         {0x007F, "\\x7f"},
        {0x0080, "\\x80"},   {0x0085, "\\x85"},        {0x009F, "\\x9f"},         {0x061C, "\\u061c"},
        {0x200E, "\\u200e"}, {0x200F, "\\u200f"},      {0x202A, "\\u202a"},       {0x202B, "\\u202b"},
        {0x202C, "\\u202c"}, {0x202D, "\\u202d"},      {0x202E, "\\u202e"},       {0x2066, "\\u2066"},
        {0x2067, "\\u2067"}, {0x2068, "\\u2068"},      {0x2069, "\\u2069"},       {0x2028, "\\u2028"},
        {0x2029, "\\u2029"}, {0x2061, "\\u2061"},      {0x2062, "\\u2062"},       {0x2063, "\\u2063"},
        {0x2064, "\\u2064"}, {0x200B, "\\u200b"},      {0x2060, "\\u2060"},       {0xFEFF, "\\ufeff"},
        {0x034F, "\\u034f"}, {0x180E, "\\u180e"},      {0x115F, "\\u115f"},       {0xD800, "\\ud800"},
        {0xDFFF, "\\udfff"}, {0xE0001, "\\U000e0001"}, {0x110000, "\\U00110000"}, {0xFFFFFFFF, "\\Uffffffff"},
    };
    // Between Latin letters, Persian letters, emoji, and after a black flag.
    const std::vector<std::pair<wxUint32, wxUint32>> neighbours = {
        {'a', 'b'}, {0x0634, 0x0647}, {0x1F468, 0x1F4BB}, {0x1F3F4, 0xE0067}};
    for (const auto& [c, escape] : escaped) {
        for (const auto& [before, after] : neighbours) {
            const wxString text = Text({before, c, after});
            const wxString shown = ControlCharacters::EscapeKeepingSequences(text);
            EXPECT_TRUE(shown.Contains(wxString::FromUTF8(escape))) << std::hex << "U+" << c << " after U+" << before;
            EXPECT_EQ(ControlCharacters::Escape(text), shown) << std::hex << "U+" << c << " after U+" << before;
        }
    }
}

// A joiner, soft hyphen, variation selector or tag outside its sequence hides between whatever
// surrounds it.
TEST(ControlCharactersKeepingSequences, EscapesJoinersSelectorsAndTagsOutsideTheirSequences)
{
    const std::vector<std::pair<wxUint32, std::string>> contextual = {
        {0x200D, "\\u200d"},      {0x200C, "\\u200c"},      {0x00AD, "\\u00ad"},      {0xFE0F, "\\ufe0f"},
        {0xFE00, "\\ufe00"},      {0xE0100, "\\U000e0100"}, {0x180B, "\\u180b"},      {0x180F, "\\u180f"},
        {0xE0067, "\\U000e0067"}, {0xE0020, "\\U000e0020"}, {0xE007E, "\\U000e007e"}, {0xE007F, "\\U000e007f"},
    };
    for (const auto& [c, escape] : contextual) {
        const std::vector<std::pair<wxString, std::string>> places = {
            {Text({c, 'b'}), escape + "b"},                   // at the start
            {Text({'a', ' ', c, 'b'}), "a " + escape + "b"},  // after a space
            {Text({c}), escape},                              // alone
            {Text({0x01, c, 'b'}), "\\x01" + escape + "b"},   // after a control
        };
        for (const auto& [text, shown] : places) {
            EXPECT_EQ(shown, ToUtf8(ControlCharacters::EscapeKeepingSequences(text))) << std::hex << "U+" << c;
        }
    }
}

TEST(ControlCharactersKeepingSequences, ShowsEachCharacterOnlyBesideNeighboursThatAreShown)
{
    const std::string FLAG = "\xF0\x9F\x8F\xB4";
    const std::string ENGLAND_ESCAPED = "\\U000e0067\\U000e0062\\U000e0065\\U000e006e\\U000e0067";
    const struct {
        const char* name;
        wxString text;
        std::string shown;
    } cases[] = {
        {"zero-width joiner between two spaces", Text({' ', 0x200D, ' '}), " \\u200d "},
        {"variation selector after a space", Text({'a', ' ', 0xFE0F}), "a \\ufe0f"},
        {"joiner before a space", Text({0x0634, 0x200C, ' '}), "\xD8\xB4\\u200c "},
        {"joiner at the end", Text({'a', 0x200D}), "a\\u200d"},
        {"soft hyphen before a digit", Text({'a', 0x00AD, '1'}), "a\\u00ad1"},
        {"joiner after an invisible letter", Text({0x115F, 0x200D, 'b'}), "\\u115f\\u200db"},
        {"joiner before a bidirectional control", Text({'a', 0x200D, 0x202E, 'b'}), "a\\u200d\\u202eb"},
        {"two joiners", Text({'a', 0x200D, 0x200D, 'b'}), "a\\u200d\\u200db"},
        {"non-joiner between emoji", Text({0x1F468, 0x200C, 0x1F4BB}), "\xF0\x9F\x91\xA8\\u200c\xF0\x9F\x92\xBB"},
        {"soft hyphen between emoji", Text({0x1F468, 0x00AD, 0x1F4BB}), "\xF0\x9F\x91\xA8\\u00ad\xF0\x9F\x92\xBB"},
        {"joiner between digits", Text({'1', 0x200D, '2'}), "1\\u200d2"},
        {"joiner between keycap bases", Text({'#', 0x200D, '*'}), "#\\u200d*"},
        {"second variation selector", Text({0x2764, 0xFE0F, 0xFE0F}), "\xE2\x9D\xA4\xEF\xB8\x8F\\ufe0f"},
        {"variation selector after a combining mark", Text({'e', 0x0301, 0xFE0F}), "e\xCC\x81\\ufe0f"},
        {"variation selector after a joiner", Text({'a', 0x200D, 0xFE0F}), "a\\u200d\\ufe0f"},
        {"variation selector after an escaped character", Text({0x202E, 0xFE0F}), "\\u202e\\ufe0f"},
        {"tags without the black flag", Text({'a', 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F}),
         "a" + ENGLAND_ESCAPED + "\\U000e007f"},
        {"tags after another flag", Text({0x1F3F3, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F}),
         "\xF0\x9F\x8F\xB3" + ENGLAND_ESCAPED + "\\U000e007f"},
        {"tags without the cancel tag", Text({0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 'b'}),
         FLAG + ENGLAND_ESCAPED + "b"},
        {"cancel tag right after the black flag", Text({0x1F3F4, 0xE007F}), FLAG + "\\U000e007f"},
        {"tags after a space after the black flag", Text({0x1F3F4, ' ', 0xE0067, 0xE007F}),
         FLAG + " \\U000e0067\\U000e007f"},
        {"capital tag letters", Text({0x1F3F4, 0xE0047, 0xE0042, 0xE007F}), FLAG + "\\U000e0047\\U000e0042\\U000e007f"},
        {"more tags than a subdivision code has",
         Text({0x1F3F4, 0xE0067, 0xE0062, 0xE0031, 0xE0032, 0xE0033, 0xE0061, 0xE0062, 0xE0063, 0xE007F}),
         FLAG + "\\U000e0067\\U000e0062\\U000e0031\\U000e0032\\U000e0033\\U000e0061\\U000e0062\\U000e0063\\U000e007f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, ToUtf8(ControlCharacters::EscapeKeepingSequences(c.text))) << c.name;
    }
}

// A text that was escaped once comes out the same when it is escaped again (the pane's line is
// escaped again as HTML), and the full escape of either is the same: only the characters that a
// sequence needs are kept.
TEST(ControlCharactersKeepingSequences, KeepsNothingButTheSequences)
{
    std::vector<wxString> texts = {Text({'a', 0x200D, 0x202E, 0xFE0F, 0x1F3F4, 0xE0067, 0xE007F, 0xD800, 0x110000}),
                                   Text({0x1F3F4, 0xE0067, 0xE0062, 0xE007F, 0x200D, 0x1F4BB, 0x00AD, 'b'})};
    for (const auto& written : WRITTEN) {
        texts.push_back(wxString::FromUTF8(written.second));
    }
    for (const wxString& text : texts) {
        const wxString shown = ControlCharacters::EscapeKeepingSequences(text);
        EXPECT_EQ(ToUtf8(shown), ToUtf8(ControlCharacters::EscapeKeepingSequences(shown)));
        EXPECT_EQ(ToUtf8(ControlCharacters::Escape(text)), ToUtf8(ControlCharacters::Escape(shown)));
    }
}

}  // namespace
