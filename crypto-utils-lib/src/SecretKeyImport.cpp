// Raw secret key values as secret key objects on the caller's session.
#include "cryptoutils.h"

#include "SecretBuffer.h"
#include "vokt.h"

#include <array>

CK_RV CCryptoUtils::rvImportKey(ManagedSession& session, const std::string& label, const std::string& id,
                                std::vector<unsigned char> value, unsigned long keyType, bool isPrivate,
                                unsigned long* keyHandle)
{
    // The key bytes are this call's own copy: they move into a self-wiping owner at once.
    SecretBuffer key(value.data(), value.size());
    wipeBytes(value);
    if (keyHandle == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    CK_OBJECT_CLASS objectClass = CKO_SECRET_KEY;
    CK_KEY_TYPE type = keyType;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    CK_BBOOL privateObject = isPrivate ? CK_TRUE : CK_FALSE;
    std::array<CK_ATTRIBUTE, 9> attributes{{
        {CKA_ID, const_cast<char*>(id.data()), id.size()},
        {CKA_LABEL, const_cast<char*>(label.data()), label.size()},
        {CKA_VALUE, key.data(), key.size()},
        {CKA_EXTRACTABLE, &no, sizeof no},
        {CKA_CLASS, &objectClass, sizeof objectClass},
        {CKA_KEY_TYPE, &type, sizeof type},
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_PRIVATE, &privateObject, sizeof privateObject},
        {CKA_SENSITIVE, &yes, sizeof yes},
    }};
    return g_ptr->C_CreateObject(session.hSession, attributes.data(), attributes.size(), keyHandle);
}
