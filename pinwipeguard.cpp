/*
 * Cleanses the referenced string's bytes on destruction, then empties it.
 */
#include "pinwipeguard.h"

#include <openssl/crypto.h>

PinWipeGuard::PinWipeGuard(std::string& pin) noexcept : m_pin(pin)
{
}

PinWipeGuard::~PinWipeGuard()
{
    OPENSSL_cleanse(m_pin.data(), m_pin.size());
    m_pin.clear();
}
