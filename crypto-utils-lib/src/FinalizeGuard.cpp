/*
 * Pairs one C_Initialize of the token library with a C_Finalize in the destructor. The guard is
 * armed either only when initialisation succeeded or in every case. finalize disarms the guard, so
 * C_Finalize runs at most once per guard.
 */
#include "FinalizeGuard.h"

#include "vokt.h"

FinalizeGuard FinalizeGuard::initialize() noexcept
{
    const CK_RV rv = initializeLibrary();
    return FinalizeGuard(rv, rv == CKR_OK);
}

FinalizeGuard FinalizeGuard::initializeAlwaysFinalizing() noexcept
{
    return FinalizeGuard(initializeLibrary(), true);
}

FinalizeGuard::FinalizeGuard(CK_RV initResult, bool armed) noexcept : m_initResult(initResult), m_armed(armed) {}

FinalizeGuard::~FinalizeGuard()
{
    finalize();
}

CK_RV FinalizeGuard::initializeLibrary() noexcept
{
    // Without a loaded library there is nothing to initialise: a failure, not a null call.
    return g_ptr == nullptr ? CKR_FUNCTION_FAILED : g_ptr->C_Initialize(nullptr);
}

void FinalizeGuard::finalize() noexcept
{
    // Nothing is called when no library is loaded.
    if (m_armed && g_ptr != nullptr) {
        g_ptr->C_Finalize(nullptr);
    }
    m_armed = false;
}
