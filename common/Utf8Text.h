#pragma once

#include <wx/string.h>

#include <string>

// The text as UTF-8 bytes, embedded NUL characters included. A text that has no UTF-8 form
// becomes the empty string, which callers treat like a missing value.
std::string ToUtf8(const wxString& text);
