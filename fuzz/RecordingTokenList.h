#pragma once

// A token in the fuzz target's own process, for operations that create objects: while it
// lives, g_ptr points at its function list. Initialising, sessions and login succeed, and
// C_CreateObject keeps a copy of every template it is given. No token library is loaded.
#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

namespace fuzz {

struct RecordedAttribute {
    CK_ATTRIBUTE_TYPE type;
    std::string value;
};
using RecordedObject = std::vector<RecordedAttribute>;

class RecordingTokenList {
public:
    RecordingTokenList();
    ~RecordingTokenList();
    RecordingTokenList(const RecordingTokenList&) = delete;
    RecordingTokenList& operator=(const RecordingTokenList&) = delete;

    // The templates of C_CreateObject, in the order of the calls.
    const std::vector<RecordedObject>& createdObjects() const { return m_created; }
    // No session left open and the library finalised as often as it was initialised.
    bool closedAgain() const { return m_openSessions == 0 && !m_initialised; }

    // Used by the list's entry points.
    static RecordingTokenList& active();
    CK_RV initialize();
    CK_RV finalize();
    CK_RV openSession(CK_SESSION_HANDLE* session);
    CK_RV closeSession();
    void recordObject(const CK_ATTRIBUTE* attributes, CK_ULONG count);

private:
    CK_FUNCTION_LIST* m_previous;
    CK_FUNCTION_LIST m_list;
    bool m_initialised = false;
    int m_openSessions = 0;
    CK_SESSION_HANDLE m_nextSession = 1;
    std::vector<RecordedObject> m_created;
};

}  // namespace fuzz
