/*
 * Escapes text for the HTML pane in two passes: control characters first, then the markup
 * characters.
 */
#include "HtmlText.h"

#include "ControlCharacters.h"

namespace {

wxString EscapeMarkup(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            // Both kinds of quote are replaced, so the text cannot end a quoted attribute value of
            // either kind.
            escaped += "&#39;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

}  // namespace

wxString HtmlText::Escape(const wxString& text)
{
    // Running the markup pass second also escapes any ampersand or angle bracket that the
    // control-character escape itself produces.
    return EscapeMarkup(ControlCharacters::Escape(text));
}

wxString HtmlText::EscapeKeepingSequences(const wxString& text)
{
    return EscapeMarkup(ControlCharacters::EscapeKeepingSequences(text));
}
