#pragma once

#include "ManagedSession.h"

// Closes the holder's session when the scope ends, whichever way it ends.
class SessionGuard {
public:
    explicit SessionGuard(ManagedSession& session) noexcept;
    ~SessionGuard();

    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

private:
    void closeSession() noexcept;

    ManagedSession* m_session;
};
