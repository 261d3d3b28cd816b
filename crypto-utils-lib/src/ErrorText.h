#pragma once

#include <string>

// text = mbed TLS's description of the error code (at most 1023 characters).
void errorToStr(int error, std::string& text);
