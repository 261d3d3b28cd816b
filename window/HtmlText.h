#pragma once

#include <wx/string.h>

// Texts from a server or a link put into the HTML pane as text, never as markup, and with every
// character that could turn the line around or hide in it shown as its escape, as in the log.
class HtmlText {
public:
    static wxString Escape(const wxString& text);
};
