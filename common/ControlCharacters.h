#pragma once

#include <wx/string.h>

// Texts from links and servers, made safe to write where a line means something (a log record,
// a dialog line). Every character that can start a line of its own, turn a line around or hide
// between letters becomes a visible escape: controls (Unicode category Cc) as "\x0a"; format
// characters (Cf, the bidirectional overrides among them), lone surrogates (Cs), line and
// paragraph separators (Zl, Zp) and default-ignorable code points as "\u202e", or "\U000e0001"
// beyond U+FFFF, as is any value past U+10FFFF. The decision reads these properties from ICU's
// character database rather than a list of our own, which missed characters that hide text.
class ControlCharacters {
public:
    static wxString Escape(const wxString& text);
};
