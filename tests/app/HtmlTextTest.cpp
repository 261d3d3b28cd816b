#include "HtmlText.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlText, EscapesMarkupAndQuotes)
{
    EXPECT_EQ("&lt;b&gt;x&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39;", HtmlText::Escape("<b>x</b> & \"q\" 'a'"));
}

// A host name that starts with a right-to-left override once read backwards in the pane.
TEST(HtmlText, ShowsCharactersThatReorderOrBreakTheLineAsEscapes)
{
    EXPECT_EQ("\\u202eoriginal.com\\u2028&lt;x&gt;",
              HtmlText::Escape(wxString::FromUTF8("\xE2\x80\xAEoriginal.com\xE2\x80\xA8<x>")));
}

// A document name keeps the joiner that its words need, also between markup; a host name
// keeps no invisible character.
TEST(HtmlText, KeepsTheSequencesOfWrittenTextButNotOfHostNames)
{
    const wxString name =
        wxString::FromUTF8("<b>\xDA\xAF\xD8\xB2\xD8\xA7\xD8\xB1\xD8\xB4\xE2\x80\x8C\xD9\x87\xD8\xA7</b>"
                           "\xE2\x80\xAE.pdf");
    EXPECT_EQ("&lt;b&gt;\xDA\xAF\xD8\xB2\xD8\xA7\xD8\xB1\xD8\xB4\xE2\x80\x8C\xD9\x87\xD8\xA7&lt;/b&gt;\\u202e.pdf",
              ToUtf8(HtmlText::EscapeKeepingSequences(name)));
    EXPECT_EQ("pay\\u200cpal.example&amp;",
              ToUtf8(HtmlText::Escape(wxString::FromUTF8("pay\xE2\x80\x8Cpal.example&"))));
}

TEST(HtmlText, LeavesPlainTextAlone)
{
    EXPECT_EQ("https://127.0.0.1:8443/api", HtmlText::Escape("https://127.0.0.1:8443/api"));
}

}  // namespace
