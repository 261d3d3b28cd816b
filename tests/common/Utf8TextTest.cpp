#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

#include <string>

namespace {

TEST(Utf8Text, GivesTheUtf8BytesOfTheText)
{
    EXPECT_EQ("", ToUtf8(wxString()));
    EXPECT_EQ("https://orchestrator.example", ToUtf8("https://orchestrator.example"));
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\x91", ToUtf8(wxString::FromUTF8("Grüß € 🔑")));
}

TEST(Utf8Text, KeepsEmbeddedNulCharacters)
{
    wxString text("a");
    text += wxUniChar(0);
    text += "b";
    EXPECT_EQ(std::string("a\0b", 3), ToUtf8(text));
}

TEST(Utf8Text, TextWithoutUtf8FormBecomesEmpty)
{
    // The converter asserts on the way; the result is what callers rely on.
    const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    wxString text("key");
    text += wxUniChar(0x110000);
    const std::string converted = ToUtf8(text);
    wxSetAssertHandler(previous);
    EXPECT_EQ("", converted);
}

}  // namespace
