#pragma once

#include <p11-kit/pkcs11.h>

// Owner of one C_Initialize / C_Finalize bracket of the token library. The guard makes the
// C_Initialize call itself, so whether it finalises never depends on where it was declared.
class FinalizeGuard {
public:
    // C_Initialize(nullptr); C_Finalize when the guard ends, only if that initialisation
    // succeeded. A library that refused, or that someone else had initialised already, is left
    // as it is.
    [[nodiscard]] static FinalizeGuard initialize() noexcept;

    // C_Initialize(nullptr); C_Finalize when the guard ends whatever C_Initialize answered.
    // Only for the step whose contract finalises after a failed initialisation as well (the
    // PIN check of the signing window).
    [[nodiscard]] static FinalizeGuard initializeAlwaysFinalizing() noexcept;

    ~FinalizeGuard();
    FinalizeGuard(const FinalizeGuard&) = delete;
    FinalizeGuard& operator=(const FinalizeGuard&) = delete;

    // What C_Initialize answered; CKR_FUNCTION_FAILED when no token library is loaded.
    CK_RV initResult() const noexcept { return m_initResult; }

private:
    FinalizeGuard(CK_RV initResult, bool armed) noexcept;
    static CK_RV initializeLibrary() noexcept;
    void finalize() noexcept;

    CK_RV m_initResult;
    bool m_armed;
};
