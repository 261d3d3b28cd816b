/*
 * Wraps one SoftHSM token and the PKCS#11 module loaded into g_ptr, so tests can make keys, open
 * logged-in sessions and look up objects on it. The module is loaded at most once per process by
 * loadModuleOnce. start() then initialises it and records the token's slot. m_initialised tells
 * the destructor whether C_Finalize is still owed. findSlotOnly() runs the same steps and
 * finalises straight away, leaving only m_slot behind.
 */
#include "TokenUnderTest.h"

#include "vokt.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

namespace {

void loadModuleOnce()
{
    // Static, so the first successful iLoadLib is kept and every later call returns early without
    // loading again.
    static void* module = nullptr;
    if (module != nullptr) {
        return;
    }
    const int result = iLoadLib(&module, &g_ptr, VOKT_STANDIN_PATH);
    // Both the result code and g_ptr are checked, so a load that reports success but leaves no
    // function list still throws.
    if (result != 0 || g_ptr == nullptr) {
        throw std::runtime_error("cannot load the token stand-in " + std::string(VOKT_STANDIN_PATH) + ": result " +
                                 std::to_string(result));
    }
}

}  // namespace

TokenUnderTest::TokenUnderTest() = default;

TokenUnderTest::~TokenUnderTest()
{
    if (m_initialised) {
        g_ptr->C_Finalize(nullptr);
    }
}

vantorel::testing::SoftHsmToken& TokenUnderTest::token()
{
    return m_token;
}

const std::string& TokenUnderTest::pin() const
{
    return m_token.pin();
}

void TokenUnderTest::loadOnly()
{
    loadModuleOnce();
}

void TokenUnderTest::start()
{
    loadModuleOnce();
    // C_Initialize is called on every start(); the module itself is not reloaded.
    const CK_RV initResult = g_ptr->C_Initialize(nullptr);
    if (initResult != CKR_OK) {
        throw std::runtime_error("C_Initialize failed: " + std::to_string(initResult));
    }
    // Set before the slot check, so the destructor still finalises if the slot lookup below
    // throws.
    m_initialised = true;
    // Room for exactly one slot. With CK_TRUE only slots holding a token are listed; if there are
    // two, C_GetSlotList cannot fit them and fails, so more than one token throws just as zero
    // tokens does.
    CK_ULONG count = 1;
    const CK_RV slotResult = g_ptr->C_GetSlotList(CK_TRUE, &m_slot, &count);
    if (slotResult != CKR_OK || count != 1) {
        throw std::runtime_error("expected exactly one token slot, C_GetSlotList: " + std::to_string(slotResult));
    }
}

void TokenUnderTest::findSlotOnly()
{
    // start() leaves the library initialised, so it is finalised here and the flag cleared;
    // otherwise the destructor would call C_Finalize a second time.
    start();
    g_ptr->C_Finalize(nullptr);
    m_initialised = false;
}

CK_SLOT_ID TokenUnderTest::slot() const
{
    return m_slot;
}

void TokenUnderTest::openSession(CCryptoUtils& crypto, ManagedSession& session)
{
    std::string err;
    // ASSERT_EQ returns from this void method on failure, and the error text filled in by
    // rvGetLoggedInSession is added to the message.
    ASSERT_EQ(
        crypto.rvGetLoggedInSession(session, err, m_slot, m_token.pin(), CKU_USER, CKF_SERIAL_SESSION | CKF_RW_SESSION),
        CKR_OK)
        << err;
}

void TokenUnderTest::generateEcKeyPair(CK_SESSION_HANDLE session, const std::string& label,
                                       std::vector<unsigned char> id)
{
    static const unsigned char PRIME256V1[] = {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
    CK_BBOOL yes = CK_TRUE;
    // A local copy, because CK_ATTRIBUTE needs a non-const pointer; id is taken by value for the
    // same reason.
    std::string keyLabel = label;
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    // The const_cast is only there because CK_ATTRIBUTE takes a non-const pointer; both templates
    // point at the same yes flag and label buffer.
    CK_ATTRIBUTE publicTemplate[] = {
        {CKA_EC_PARAMS, const_cast<unsigned char*>(PRIME256V1), sizeof PRIME256V1},
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_VERIFY, &yes, sizeof yes},
        {CKA_LABEL, keyLabel.data(), keyLabel.size()},
        {CKA_ID, id.data(), id.size()},
    };
    CK_ATTRIBUTE privateTemplate[] = {
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_PRIVATE, &yes, sizeof yes},
        {CKA_SENSITIVE, &yes, sizeof yes},
        {CKA_SIGN, &yes, sizeof yes},
        {CKA_LABEL, keyLabel.data(), keyLabel.size()},
        {CKA_ID, id.data(), id.size()},
    };
    // The new handles are not returned; tests reach the keys again through find() by label.
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    const CK_RV rv = g_ptr->C_GenerateKeyPair(session, &mechanism, publicTemplate, std::size(publicTemplate),
                                              privateTemplate, std::size(privateTemplate), &publicKey, &privateKey);
    if (rv != CKR_OK) {
        throw std::runtime_error("C_GenerateKeyPair failed: " + std::to_string(rv));
    }
}

std::vector<CK_OBJECT_HANDLE> TokenUnderTest::find(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass,
                                                   const std::string& label)
{
    // The attribute points at the parameter objectClass, a local copy, so its address stays valid
    // for the whole search.
    return findObjects(session, {{CKA_CLASS, &objectClass, sizeof objectClass},
                                 {CKA_LABEL, const_cast<char*>(label.data()), label.size()}});
}

std::vector<CK_OBJECT_HANDLE> findObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> attributes)
{
    // At most 16 handles come back from the single C_FindObjects call; any further matches are
    // dropped.
    std::vector<CK_OBJECT_HANDLE> handles(16);
    CK_ULONG found = 0;
    if (g_ptr->C_FindObjectsInit(session, attributes.data(), attributes.size()) != CKR_OK) {
        throw std::runtime_error("C_FindObjectsInit failed");
    }
    const CK_RV rv = g_ptr->C_FindObjects(session, handles.data(), handles.size(), &found);
    // Called before rv is checked, so the search is closed even when C_FindObjects fails and the
    // session can start a new one.
    g_ptr->C_FindObjectsFinal(session);
    if (rv != CKR_OK) {
        throw std::runtime_error("C_FindObjects failed");
    }
    // Shrinks the 16 slots to the number actually found; zero matches give an empty vector.
    handles.resize(found);
    return handles;
}
