/*
 * The destructor wipes the referenced vector through wipeBytes on every exit from the guard's
 * scope.
 */
#include "BytesWipeGuard.h"

#include "SecretBytes.h"

BytesWipeGuard::BytesWipeGuard(std::vector<unsigned char>& bytes) noexcept : m_bytes(bytes)
{
}

BytesWipeGuard::~BytesWipeGuard()
{
    wipeBytes(m_bytes);
}
