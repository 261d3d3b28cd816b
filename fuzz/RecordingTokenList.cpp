/*
 * Stands in for a token library. The constructor points the global g_ptr at this object's own
 * function list, and the destructor puts the earlier list back. The C entry points below carry no
 * object, so each one reaches the single live instance through s_active and forwards to its
 * members. Those members track initialisation and open sessions, and copy each template passed to
 * C_CreateObject.
 */
#include "RecordingTokenList.h"

#include "FuzzInput.h"
#include "vokt.h"

#include <utility>

namespace fuzz {
namespace {

// The one live instance. The constructor refuses a second one, since the entry points can reach
// only one.
RecordingTokenList* s_active = nullptr;

CK_RV onInitialize(void* /*arguments*/)
{
    return RecordingTokenList::active().initialize();
}

CK_RV onFinalize(void* /*reserved*/)
{
    return RecordingTokenList::active().finalize();
}

CK_RV onOpenSession(CK_SLOT_ID /*slot*/, CK_FLAGS /*flags*/, void* /*application*/, CK_NOTIFY /*notify*/,
                    CK_SESSION_HANDLE* session)
{
    return RecordingTokenList::active().openSession(session);
}

CK_RV onCloseSession(CK_SESSION_HANDLE /*session*/)
{
    return RecordingTokenList::active().closeSession();
}

// Any PIN is accepted, so an operation is never refused at login.
CK_RV onLogin(CK_SESSION_HANDLE /*session*/, CK_USER_TYPE /*user*/, CK_UTF8CHAR* /*pin*/, CK_ULONG /*pinLength*/)
{
    return CKR_OK;
}

CK_RV onCreateObject(CK_SESSION_HANDLE /*session*/, CK_ATTRIBUTE* attributes, CK_ULONG count, CK_OBJECT_HANDLE* object)
{
    RecordingTokenList& token = RecordingTokenList::active();
    // The handle is the count of templates after this one is recorded, so the first object gets 1
    // and the second gets 2; 0 is never handed out.
    token.recordObject(attributes, count);
    *object = token.createdObjects().size();
    return CKR_OK;
}

CK_RV onDestroyObject(CK_SESSION_HANDLE /*session*/, CK_OBJECT_HANDLE /*object*/)
{
    return CKR_OK;
}

}  // namespace

// Saves the list g_ptr pointed at so the destructor can restore it; m_list{} zeroes every entry
// before the few below are set.
RecordingTokenList::RecordingTokenList() : m_previous(g_ptr), m_list{}
{
    check(s_active == nullptr);
    // Every other entry stays null: an operation that calls one fails the target loudly.
    m_list.version = {2, 40};
    m_list.C_Initialize = onInitialize;
    m_list.C_Finalize = onFinalize;
    m_list.C_OpenSession = onOpenSession;
    m_list.C_CloseSession = onCloseSession;
    m_list.C_Login = onLogin;
    m_list.C_CreateObject = onCreateObject;
    m_list.C_DestroyObject = onDestroyObject;
    s_active = this;
    g_ptr = &m_list;
}

RecordingTokenList::~RecordingTokenList()
{
    // Restores the saved list rather than null, so whatever g_ptr held before the target ran is
    // back afterwards.
    g_ptr = m_previous;
    s_active = nullptr;
}

RecordingTokenList& RecordingTokenList::active()
{
    check(s_active != nullptr);
    return *s_active;
}

CK_RV RecordingTokenList::initialize()
{
    if (m_initialised) {
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    }
    m_initialised = true;
    return CKR_OK;
}

CK_RV RecordingTokenList::finalize()
{
    if (!m_initialised) {
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    }
    m_initialised = false;
    return CKR_OK;
}

CK_RV RecordingTokenList::openSession(CK_SESSION_HANDLE* session)
{
    if (!m_initialised) {
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    }
    // Sessions open only after C_Initialize. Handles count up from 1 and are never reused, and
    // closedAgain looks only at the count of open ones.
    ++m_openSessions;
    *session = m_nextSession++;
    return CKR_OK;
}

CK_RV RecordingTokenList::closeSession()
{
    // A close without a matching open aborts the target instead of letting the count go negative.
    check(m_openSessions > 0);
    --m_openSessions;
    return CKR_OK;
}

void RecordingTokenList::recordObject(const CK_ATTRIBUTE* attributes, CK_ULONG count)
{
    // Objects may be created only inside an initialised library with a session open.
    check(m_initialised && m_openSessions > 0);
    RecordedObject object;
    for (CK_ULONG index = 0; index < count; ++index) {
        const auto* value = static_cast<const char*>(attributes[index].pValue);
        const CK_ULONG length = attributes[index].ulValueLen;
        // A null value is accepted only with length 0 and is kept as an empty string; other values
        // are copied, since the caller's template need not outlive the call.
        check(value != nullptr || length == 0);
        object.push_back({attributes[index].type, value == nullptr ? std::string() : std::string(value, length)});
    }
    m_created.push_back(std::move(object));
}

}  // namespace fuzz
