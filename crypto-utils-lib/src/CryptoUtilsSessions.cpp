// Sessions, the slot operation bracket, object searches and raw RSA signing.
#include "cryptoutils.h"

#include "FinalizeGuard.h"
#include "SessionGuard.h"
#include "vokt.h"

#include <algorithm>

// Both overloads pass the PIN's bytes and length through without copying them.
CK_RV CCryptoUtils::rvGetLoggedInSession(ManagedSession& session, std::string& err, unsigned long slot,
                                         const std::string& pin, unsigned long userType, unsigned long flags)
{
    return rvOpenSessionAndLogin(session, err, slot, reinterpret_cast<const unsigned char*>(pin.data()), pin.size(),
                                 userType, flags);
}

CK_RV CCryptoUtils::rvGetLoggedInSession(ManagedSession& session, std::string& err, unsigned long slot,
                                         const SecretBuffer& pin, unsigned long userType, unsigned long flags)
{
    return rvOpenSessionAndLogin(session, err, slot, pin.data(), pin.size(), userType, flags);
}

// Opens a session and logs in. Any session this object still held is closed first, so one
// ManagedSession can be reused.
CK_RV CCryptoUtils::rvOpenSessionAndLogin(ManagedSession& session, std::string& err, unsigned long slot,
                                          const unsigned char* pin, std::size_t pinLength, unsigned long userType,
                                          unsigned long flags)
{
    if (!session.closed) {
        g_ptr->C_CloseSession(session.hSession);
        session.closed = true;
    }

    // Without a loaded token library there is no session to open, and no function list to call.
    CK_RV rv =
        g_ptr == nullptr ? CKR_FUNCTION_FAILED : g_ptr->C_OpenSession(slot, flags, nullptr, nullptr, &session.hSession);
    if (rv != CKR_OK) {
        err = "Failed to open session.";
        logFormatted(corvalin::LOG_LEVEL_WARNING, "OpenSession failed: 0x%lx", rv);
        return rv;
    }
    // Marked open only after a successful open, so a failed open never leaves a handle for anyone
    // to close.
    session.closed = false;

    // C_Login only reads the PIN; handing over the caller's bytes makes no copy of it.
    rv = g_ptr->C_Login(session.hSession, userType, const_cast<unsigned char*>(pin), pinLength);
    // Login state is shared by every session of the application on a token, so a second session
    // opened while the first is logged in gets CKR_USER_ALREADY_LOGGED_IN. That counts as success.
    if (rv == CKR_OK || rv == CKR_USER_ALREADY_LOGGED_IN) {
        return CKR_OK;
    }
    // The session stays open after a failed login; the caller's guard closes it.
    err = "Vokt Login failed.";
    logFormatted(corvalin::LOG_LEVEL_WARNING, "Login failed: 0x%lx", rv);
    return rv;
}

// Runs work inside an initialized library and one logged-in user session. When initialization
// fails its code is returned and err is not changed.
CK_RV CCryptoUtils::rvInSlotBracket(std::string& err, unsigned long slot, const std::string& pin, unsigned long flags,
                                    const std::function<CK_RV(ManagedSession&)>& work)
{
    const FinalizeGuard library = FinalizeGuard::initialize();
    if (library.initResult() != CKR_OK) {
        return library.initResult();
    }
    return rvInLoggedInSession(err, slot, pin, flags, work);
}

// Nests a second logged-in session inside the first, using the same PIN. The second login meets
// the already-logged-in case accepted above.
CK_RV CCryptoUtils::rvInSlotBracket(std::string& err, unsigned long slot, const std::string& pin, unsigned long flags,
                                    unsigned long secondFlags,
                                    const std::function<CK_RV(ManagedSession&, ManagedSession&)>& work)
{
    return rvInSlotBracket(err, slot, pin, flags, [&](ManagedSession& first) {
        return rvInLoggedInSession(err, slot, pin, secondFlags,
                                   [&](ManagedSession& second) { return work(first, second); });
    });
}

CK_RV CCryptoUtils::rvInLoggedInSession(std::string& err, unsigned long slot, const std::string& pin,
                                        unsigned long flags, const std::function<CK_RV(ManagedSession&)>& work)
{
    // Starts out closed with handle 0, so rvOpenSessionAndLogin has nothing to close first.
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    const CK_RV loginResult = rvGetLoggedInSession(session, err, slot, pin, CKU_USER, flags);
    if (loginResult != CKR_OK) {
        return loginResult;
    }
    return work(session);
}

// *count is the capacity on entry and the number of handles written on return. A single
// C_FindObjects call is made, so matches beyond the capacity are not reported.
CK_RV CCryptoUtils::rvFindObjects(ManagedSession& session, CK_ATTRIBUTE* attributes, unsigned long attributeCount,
                                  unsigned long* handles, unsigned long* count)
{
    // A null array is allowed only with a capacity of 0.
    if (count == nullptr || (handles == nullptr && *count > 0)) {
        return CKR_ARGUMENTS_BAD;
    }
    const CK_RV initResult = g_ptr->C_FindObjectsInit(session.hSession, attributes, attributeCount);
    if (initResult != CKR_OK) {
        return initResult;
    }
    const CK_ULONG capacity = *count;
    CK_ULONG found = 0;
    const CK_RV rv = g_ptr->C_FindObjects(session.hSession, handles, capacity, &found);
    // A library that claims more than the capacity must not make the caller read past its array.
    *count = std::min(found, capacity);
    // Called after every successful init, even when the search failed, so the session does not
    // stay in search mode; its own result is ignored.
    g_ptr->C_FindObjectsFinal(session.hSession);
    return rv;
}

CK_RV CCryptoUtils::rvFindByLabelAndClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                                          unsigned long* count, const std::string& label)
{
    CK_OBJECT_CLASS classValue = objectClass;
    CK_ATTRIBUTE attributes[] = {
        {CKA_LABEL, const_cast<char*>(label.data()), label.size()},
        {CKA_CLASS, &classValue, sizeof classValue},
    };
    return rvFindObjects(session, attributes, 2, handles, count);
}

CK_RV CCryptoUtils::rvFindByIDAndClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                                       unsigned long* count, const unsigned char* id, unsigned long idLen)
{
    CK_OBJECT_CLASS classValue = objectClass;
    CK_ATTRIBUTE attributes[] = {
        {CKA_ID, const_cast<unsigned char*>(id), idLen},
        {CKA_CLASS, &classValue, sizeof classValue},
    };
    return rvFindObjects(session, attributes, 2, handles, count);
}

CK_RV CCryptoUtils::rvFindByClass(ManagedSession& session, unsigned long objectClass, unsigned long* handles,
                                  unsigned long* count)
{
    CK_OBJECT_CLASS classValue = objectClass;
    CK_ATTRIBUTE attributes[] = {
        {CKA_CLASS, &classValue, sizeof classValue},
    };
    return rvFindObjects(session, attributes, 1, handles, count);
}

// Raw PKCS #1 RSA signing. *signatureLen gives the buffer size on entry and the signature length
// after success.
CK_RV CCryptoUtils::rvSignHSM(unsigned long session, unsigned long key, const unsigned char* data,
                              unsigned long dataLen, unsigned char* signature, unsigned long* signatureLen)
{
    if (data == nullptr || signatureLen == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
    const CK_RV initResult = g_ptr->C_SignInit(session, &mechanism, key);
    if (initResult != CKR_OK) {
        *signatureLen = 0;
        return initResult;
    }
    CK_ULONG length = *signatureLen;
    const CK_RV rv = g_ptr->C_Sign(session, const_cast<unsigned char*>(data), dataLen, signature, &length);
    // On any other failure, such as a buffer that is too small, *signatureLen keeps the caller's
    // value. A null signature with CKR_OK returns the needed length.
    if (rv == CKR_OK) {
        *signatureLen = length;
    }
    return rv;
}
