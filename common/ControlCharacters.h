#pragma once

#include <wx/string.h>

// Texts from links and servers, made safe to write where a line means something (a log record,
// a dialog line): every control character and every character that reorders a line's text
// becomes a visible escape, "\x0a" or "\u202e", so such a text can neither start a line of its
// own nor disguise what follows it.
class ControlCharacters {
public:
    static wxString Escape(const wxString& text);
};
