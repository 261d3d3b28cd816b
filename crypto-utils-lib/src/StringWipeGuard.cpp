/*
 * Holds a reference to the string and wipes it when the guard is destroyed.
 */
#include "StringWipeGuard.h"

#include "SecretBuffer.h"

StringWipeGuard::StringWipeGuard(std::string& secret) noexcept : m_secret(secret) {}

StringWipeGuard::~StringWipeGuard()
{
    wipeString(m_secret);
}
