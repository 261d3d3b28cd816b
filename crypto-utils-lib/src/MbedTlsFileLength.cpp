#include "MbedTlsFileLength.h"

#include <cstring>

std::size_t mbedTlsFileLength(const unsigned char* content, std::size_t size)
{
    const bool pem = std::strstr(reinterpret_cast<const char*>(content), "-----BEGIN ") != nullptr;
    return pem ? size + 1 : size;
}
