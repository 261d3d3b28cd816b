#pragma once

#include <wx/string.h>

// Texts from a server or a link put into the HTML pane as text, never as markup.
class HtmlText {
public:
    static wxString Escape(const wxString& text);
};
