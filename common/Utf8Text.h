#pragma once

#include <wx/string.h>

#include <string>

// The text as UTF-8 bytes, embedded NUL characters included. A text that has no UTF-8 form
// becomes the empty string, which callers treat like a missing value.
std::string ToUtf8(const wxString& text);

// False for a text that holds values no UTF-8 text can: surrogates, which the toolkit's UTF-8
// decoder lets through from ill-formed input (and its encoder writes out again as ill-formed
// bytes), and values beyond U+10FFFF.
bool HasUtf8Form(const wxString& text);
