#pragma once

#include <p11-kit/pkcs11.h>

// Holder of one PKCS#11 session. Its creator makes it as {0, true} and closes the session
// (C_CloseSession) on every exit path while `closed` is false; SessionGuard does that.
struct ManagedSession {
    CK_SESSION_HANDLE hSession = 0;
    bool closed = true;
};
