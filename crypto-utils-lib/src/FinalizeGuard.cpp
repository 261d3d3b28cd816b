#include "FinalizeGuard.h"

#include "vokt.h"

#include <utility>

FinalizeGuard::~FinalizeGuard()
{
    finalize();
}

FinalizeGuard::FinalizeGuard(FinalizeGuard&& other) noexcept : m_armed(std::exchange(other.m_armed, false))
{
}

FinalizeGuard& FinalizeGuard::operator=(FinalizeGuard&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_armed = std::exchange(other.m_armed, false);
    }
    return *this;
}

void FinalizeGuard::finalize() noexcept
{
    if (m_armed && g_ptr != nullptr) {
        g_ptr->C_Finalize(nullptr);
    }
    m_armed = false;
}
