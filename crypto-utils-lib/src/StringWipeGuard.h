#pragma once

#include <string>

// Wipes a secret held in a std::string (wipeString: the whole capacity) when the scope ends,
// whichever way it ends. For secrets whose type an interface fixes as std::string.
class StringWipeGuard {
public:
    explicit StringWipeGuard(std::string& secret) noexcept;
    ~StringWipeGuard();

    StringWipeGuard(const StringWipeGuard&) = delete;
    StringWipeGuard& operator=(const StringWipeGuard&) = delete;

private:
    std::string& m_secret;
};
