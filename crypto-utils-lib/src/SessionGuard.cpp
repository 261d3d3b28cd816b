/*
 * Closes a borrowed ManagedSession at most once: the closed flag stops a second close.
 */
#include "SessionGuard.h"

#include "vokt.h"

SessionGuard::SessionGuard(ManagedSession& session) noexcept : m_session(&session) {}

SessionGuard::~SessionGuard()
{
    closeSession();
}

void SessionGuard::closeSession() noexcept
{
    if (m_session == nullptr || m_session->closed) {
        return;
    }
    // With no function list the session is still marked closed. The C_CloseSession result is
    // ignored.
    if (g_ptr != nullptr) {
        g_ptr->C_CloseSession(m_session->hSession);
    }
    m_session->closed = true;
}
