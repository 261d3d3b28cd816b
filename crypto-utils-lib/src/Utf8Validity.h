#pragma once

#include <string>

// True when the bytes are UTF-8 as RFC 3629 has it: no overlong form, no UTF-16 surrogate and
// nothing past U+10FFFF. Certificate readers refuse a name whose text breaks any of these.
bool isUtf8(const std::string& text);
