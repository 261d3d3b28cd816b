#include "MpiAttribute.h"

#include "SecretBuffer.h"

#include <algorithm>
#include <cstdlib>

bool bMPIToAttribAlloc(CK_ATTRIBUTE& attribute, mbedtls_mpi* number, unsigned long type)
{
    attribute.pValue = nullptr;
    attribute.ulValueLen = 0;
    if (number == nullptr) {
        return false;
    }
    const std::size_t length = mbedtls_mpi_size(number);
    // A zero has no bytes; one byte is still allocated so that success always means a buffer.
    void* value = std::malloc(std::max<std::size_t>(length, 1));
    if (value == nullptr) {
        return false;
    }
    if (mbedtls_mpi_write_binary(number, static_cast<unsigned char*>(value), length) != 0) {
        std::free(value);
        return false;
    }
    attribute.type = type;
    attribute.pValue = value;
    attribute.ulValueLen = length;
    return true;
}

void vFreeAttribValue(CK_ATTRIBUTE& attribute) noexcept
{
    if (attribute.pValue != nullptr) {
        wipeMemory(attribute.pValue, attribute.ulValueLen);
        std::free(attribute.pValue);
    }
    attribute.pValue = nullptr;
    attribute.ulValueLen = 0;
}

NumberAttributes::~NumberAttributes()
{
    for (CK_ATTRIBUTE& attribute : m_attributes) {
        vFreeAttribValue(attribute);
    }
}

bool NumberAttributes::add(mbedtls_mpi* number, CK_ATTRIBUTE_TYPE type)
{
    CK_ATTRIBUTE attribute{};
    if (!bMPIToAttribAlloc(attribute, number, type)) {
        return false;
    }
    try {
        m_attributes.push_back(attribute);
    } catch (...) {
        vFreeAttribValue(attribute);
        throw;
    }
    return true;
}
