/*
 * Fills a string with mbed TLS's text for an error code.
 */
#include "ErrorText.h"

#include <mbedtls/error.h>

#include <array>

void errorToStr(int error, std::string& text)
{
    std::array<char, 1024> buffer{};
    mbedtls_strerror(error, buffer.data(), buffer.size());
    text = buffer.data();
}
