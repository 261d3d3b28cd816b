#include "Utf8Text.h"

#include <gtest/gtest.h>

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

// The toolkit decodes the UTF-8 form of a surrogate (and a CESU-8 pair) into surrogates, and
// would encode them again into the same ill-formed bytes.
TEST(Utf8Text, TextWithoutUtf8FormBecomesEmpty)
{
    wxString beyond("key");
    beyond += wxUniChar(0x110000);
    const struct {
        const char* name;
        wxString text;
    } cases[] = {
        {"beyond U+10FFFF", beyond},
        {"surrogate", wxString::FromUTF8("a\xED\xA0\x80"
                                         "b")},
        {"CESU-8 pair", wxString::FromUTF8("a\xED\xA0\xBD\xED\xB8\x80"
                                           "b")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(HasUtf8Form(c.text)) << c.name;
        EXPECT_EQ("", ToUtf8(c.text)) << c.name;
    }
    EXPECT_TRUE(HasUtf8Form(wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x94\x91")));
}

}  // namespace
