#pragma once

#include <mbedtls/bignum.h>
#include <p11-kit/pkcs11.h>

#include <vector>

// Fills attribute with a newly allocated copy of number as unsigned big-endian bytes of its
// minimal length (std::malloc) and sets its type. False when the allocation fails: then the
// type is not set and the value pointer is null. The caller releases the value, after wiping it
// when it is key material: vFreeAttribValue does both.
bool bMPIToAttribAlloc(CK_ATTRIBUTE& attribute, mbedtls_mpi* number, unsigned long type);

// Wipes and releases a value that bMPIToAttribAlloc allocated; the attribute keeps its type.
void vFreeAttribValue(CK_ATTRIBUTE& attribute) noexcept;

// The big-number attributes of a key template, each with a buffer of its own that is wiped
// and released when the owner goes, on every path.
class NumberAttributes {
public:
    NumberAttributes() = default;
    ~NumberAttributes();
    NumberAttributes(const NumberAttributes&) = delete;
    NumberAttributes& operator=(const NumberAttributes&) = delete;

    // Appends number as an attribute of this type; false when the allocation fails.
    bool add(mbedtls_mpi* number, CK_ATTRIBUTE_TYPE type);
    const std::vector<CK_ATTRIBUTE>& attributes() const noexcept { return m_attributes; }

private:
    std::vector<CK_ATTRIBUTE> m_attributes;
};
