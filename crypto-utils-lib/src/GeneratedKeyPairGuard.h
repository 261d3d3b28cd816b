#pragma once

#include "ILogTarget.h"

#include <p11-kit/pkcs11.h>

// Destroys a key pair that an operation generated when the scope ends, unless keep() was called:
// a pair the operation could not use must not stay behind on the token. The removal is logged.
class GeneratedKeyPairGuard {
public:
    GeneratedKeyPairGuard(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE publicKey, CK_OBJECT_HANDLE privateKey,
                          corvalin::ILogTarget* logTarget) noexcept;
    ~GeneratedKeyPairGuard();

    GeneratedKeyPairGuard(const GeneratedKeyPairGuard&) = delete;
    GeneratedKeyPairGuard& operator=(const GeneratedKeyPairGuard&) = delete;

    void keep() noexcept { m_keep = true; }

private:
    CK_SESSION_HANDLE m_session;
    CK_OBJECT_HANDLE m_publicKey;
    CK_OBJECT_HANDLE m_privateKey;
    corvalin::ILogTarget* m_logTarget;
    bool m_keep = false;
};
