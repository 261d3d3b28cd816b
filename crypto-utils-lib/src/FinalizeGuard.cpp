#include "FinalizeGuard.h"

#include "vokt.h"

#include <utility>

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

FinalizeGuard::FinalizeGuard(FinalizeGuard&& other) noexcept
    : m_initResult(other.m_initResult), m_armed(std::exchange(other.m_armed, false))
{
}

FinalizeGuard& FinalizeGuard::operator=(FinalizeGuard&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_initResult = other.m_initResult;
        m_armed = std::exchange(other.m_armed, false);
    }
    return *this;
}

CK_RV FinalizeGuard::initializeLibrary() noexcept
{
    // Without a loaded library there is nothing to initialise: a failure, not a null call.
    return g_ptr == nullptr ? CKR_FUNCTION_FAILED : g_ptr->C_Initialize(nullptr);
}

void FinalizeGuard::finalize() noexcept
{
    if (m_armed && g_ptr != nullptr) {
        g_ptr->C_Finalize(nullptr);
    }
    m_armed = false;
}
