#pragma once

#include <wx/string.h>

// Texts from a server or a link put into the HTML pane as text, never as markup, and with every
// character that could turn the line around or hide in it shown as its escape, as in the log.
class HtmlText {
public:
    // For names that have no use for invisible characters, such as host names and URLs.
    static wxString Escape(const wxString& text);

    // For texts that people wrote, such as document names: joiners, soft hyphens, variation
    // selectors and a flag's tags stay where writing needs them (ControlCharacters).
    static wxString EscapeKeepingSequences(const wxString& text);
};
