#include "HtmlText.h"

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

TEST(HtmlText, LeavesPlainTextAlone)
{
    EXPECT_EQ("https://127.0.0.1:8443/api", HtmlText::Escape("https://127.0.0.1:8443/api"));
}

}  // namespace
