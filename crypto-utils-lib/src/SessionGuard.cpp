#include "SessionGuard.h"

#include "vokt.h"

#include <utility>

SessionGuard::SessionGuard(ManagedSession& session) noexcept : m_session(&session) {}

SessionGuard::~SessionGuard()
{
    closeSession();
}

SessionGuard::SessionGuard(SessionGuard&& other) noexcept : m_session(std::exchange(other.m_session, nullptr)) {}

SessionGuard& SessionGuard::operator=(SessionGuard&& other) noexcept
{
    if (this != &other) {
        closeSession();
        m_session = std::exchange(other.m_session, nullptr);
    }
    return *this;
}

void SessionGuard::closeSession() noexcept
{
    if (m_session == nullptr || m_session->closed) {
        return;
    }
    if (g_ptr != nullptr) {
        g_ptr->C_CloseSession(m_session->hSession);
    }
    m_session->closed = true;
}
