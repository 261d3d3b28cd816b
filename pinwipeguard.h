#pragma once

#include <string>

// Overwrites a PIN held in a std::string when the scope ends, whichever way it ends.
class PinWipeGuard
{
public:
    explicit PinWipeGuard(std::string& pin) noexcept;
    ~PinWipeGuard();

    PinWipeGuard(const PinWipeGuard&) = delete;
    PinWipeGuard& operator=(const PinWipeGuard&) = delete;

private:
    std::string& m_pin;
};
