#include "HtmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlText, EscapesMarkupAndQuotes)
{
    EXPECT_EQ("&lt;b&gt;x&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39;", HtmlText::Escape("<b>x</b> & \"q\" 'a'"));
}

TEST(HtmlText, LeavesPlainTextAlone)
{
    EXPECT_EQ("https://127.0.0.1:8443/api", HtmlText::Escape("https://127.0.0.1:8443/api"));
}

}  // namespace
