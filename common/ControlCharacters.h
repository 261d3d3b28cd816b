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
    // Escapes every such character: for log records and for names that have no use for
    // invisible characters, such as host names.
    static wxString Escape(const wxString& text);

    // Escapes the same characters, except where writing needs them and they hide nothing: for
    // texts that people wrote, such as document names and a server's messages. Shown as they
    // are: a zero-width joiner, zero-width non-joiner or soft hyphen between two letters or
    // marks (a zero-width joiner also beside an emoji, as in emoji sequences); a variation
    // selector right after the letter, digit, punctuation or symbol it selects; the tags of a
    // flag's tag sequence (a black flag, a subdivision code in tag letters and digits, a cancel
    // tag). The same character elsewhere (at the start, after a space or a control, alone) is
    // escaped, as are bidirectional controls and line breaks everywhere.
    static wxString EscapeKeepingSequences(const wxString& text);
};
