/*
 * Destroys both objects of a newly generated token key pair when the scope ends, unless keep() was
 * called, and reports the outcome to an optional log target.
 */
#include "GeneratedKeyPairGuard.h"

#include "vokt.h"

GeneratedKeyPairGuard::GeneratedKeyPairGuard(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE publicKey,
                                             CK_OBJECT_HANDLE privateKey, corvalin::ILogTarget* logTarget) noexcept
    : m_session(session), m_publicKey(publicKey), m_privateKey(privateKey), m_logTarget(logTarget)
{
}

GeneratedKeyPairGuard::~GeneratedKeyPairGuard()
{
    // With no library loaded, nothing is destroyed or logged.
    if (m_keep || g_ptr == nullptr) {
        return;
    }
    // The private key first: a public key left alone is harmless, a private one is not.
    CK_RV rv = g_ptr->C_DestroyObject(m_session, m_privateKey);
    // The public key is destroyed even when destroying the private one failed. The private key's
    // failure is the one reported: if it returns an error and the public key's removal succeeds,
    // rv stays that error.
    const CK_RV publicResult = g_ptr->C_DestroyObject(m_session, m_publicKey);
    if (rv == CKR_OK) {
        rv = publicResult;
    }
    if (m_logTarget == nullptr) {
        return;
    }
    if (rv == CKR_OK) {
        m_logTarget->log(corvalin::LOG_LEVEL_INFORMATION, "Destroyed the generated key pair that could not be used.");
    } else {
        m_logTarget->log(corvalin::LOG_LEVEL_WARNING, "Failed to destroy the generated key pair: 0x%lx", rv);
    }
}
