// Attribute reads and writes and the deletion of objects.
#include "cryptoutils.h"

#include "KeyTypeValue.h"
#include "ObjectIdText.h"
#include "SecretBuffer.h"
#include "vokt.h"

#include <algorithm>
#include <array>

namespace {

// At most this many matching objects are collected and destroyed per call to rvDeleteObjects.
constexpr unsigned long MAX_DELETED_OBJECTS = 256;

// Maps a PKCS#11 key type to a display name; any type not listed gives "Unknown".
const char* keyTypeText(CK_KEY_TYPE keyType)
{
    switch (keyType) {
    case CKK_RSA:
        return "RSA";
    case CKK_EC:
        return "EC";
    case CKK_GENERIC_SECRET:
        return "Generic";
    case CKK_DES3:
        return "DES3";
    case CKK_AES:
        return "AES";
    default:
        return "Unknown";
    }
}

// Buffer of length + 1 bytes for an attribute that reported a length, none for an empty one.
void prepareValueBuffer(CK_ATTRIBUTE& attribute, std::vector<unsigned char>& buffer)
{
    // The extra byte lets the second pass detect growth: for a reported length of 4, the buffer
    // has 5 bytes, and a report of 5 then counts as too large. A length of 0 leaves pValue null.
    if (attribute.ulValueLen != 0) {
        buffer.assign(attribute.ulValueLen + 1, 0);
        attribute.pValue = buffer.data();
    }
}

// Keeps the bytes that the second pass reported; false when it reported more than the buffer holds.
bool takeReportedValue(const CK_ATTRIBUTE& attribute, std::vector<unsigned char>& buffer)
{
    // An attribute that was empty in the first pass stays empty.
    if (attribute.pValue == nullptr) {
        buffer.clear();
        return true;
    }
    // Since the buffer is one byte longer than the first report, only a value that grew between
    // the passes reaches this refusal.
    if (attribute.ulValueLen >= buffer.size()) {
        return false;
    }
    buffer.resize(attribute.ulValueLen);
    return true;
}

}  // namespace

CK_RV CCryptoUtils::rvAttributeLengths(unsigned long session, unsigned long object, CK_ATTRIBUTE* attributes,
                                       unsigned long count) const
{
    // Called with null pValue entries, this pass fills in only the lengths.
    CK_RV rv = g_ptr->C_GetAttributeValue(session, object, attributes, count);
    // A length the library cannot give is no size to allocate.
    if (rv == CKR_OK && std::any_of(attributes, attributes + count, [](const CK_ATTRIBUTE& attribute) {
            return attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION;
        })) {
        rv = CKR_FUNCTION_FAILED;
    }
    if (rv != CKR_OK) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "C_GetAttributeValue failed while determining size, 0x%lx", rv);
    }
    return rv;
}

CK_RV CCryptoUtils::rvAttributeValues(unsigned long session, unsigned long object, CK_ATTRIBUTE* attributes,
                                      unsigned long count, const std::function<bool()>& fits) const
{
    CK_RV rv = g_ptr->C_GetAttributeValue(session, object, attributes, count);
    // fits is consulted only after a successful call, and it may trim the buffers as a side
    // effect; when it returns false, the result becomes CKR_FUNCTION_FAILED.
    if (rv == CKR_OK && !fits()) {
        rv = CKR_FUNCTION_FAILED;
    }
    if (rv != CKR_OK) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "C_GetAttributeValue failed while retrieving values, 0x%lx", rv);
    }
    return rv;
}

CK_RV CCryptoUtils::rvReadAttribute(unsigned long session, unsigned long object, unsigned long attributeType,
                                    std::vector<unsigned char>& value) const
{
    CK_ATTRIBUTE attribute{attributeType, nullptr, 0};
    CK_RV rv = rvAttributeLengths(session, object, &attribute, 1);
    if (rv != CKR_OK) {
        return rv;
    }
    // For an empty attribute, value is returned exactly as the caller passed it.
    if (attribute.ulValueLen == 0) {
        return CKR_OK;
    }

    // The value may be key material.
    SecretBuffer bytes(attribute.ulValueLen);
    attribute.pValue = bytes.data();
    // The check fails when the second pass reports more bytes than the first pass allocated.
    rv = rvAttributeValues(session, object, &attribute, 1, [&] { return attribute.ulValueLen <= bytes.size(); });
    if (rv != CKR_OK) {
        return rv;
    }
    // The value is as long as the second call says, not the first.
    bytes.resize(attribute.ulValueLen);
    bytes.copyTo(value);
    return CKR_OK;
}

CK_RV CCryptoUtils::rvLoadObjectAttribValue(std::string& /*err*/, unsigned long session, unsigned long object,
                                            unsigned long attributeType, std::vector<unsigned char>& value)
{
    return rvReadAttribute(session, object, attributeType, value);
}

CK_RV CCryptoUtils::rvLoadObjectLabelAndID(std::string& /*err*/, unsigned long session, unsigned long object,
                                           std::string& label, std::string& id)
{
    // Cleared first, so every failure leaves both outputs empty.
    label.clear();
    id.clear();

    std::array<CK_ATTRIBUTE, 2> attributes{{{CKA_ID, nullptr, 0}, {CKA_LABEL, nullptr, 0}}};
    CK_RV rv = rvAttributeLengths(session, object, attributes.data(), attributes.size());
    if (rv != CKR_OK) {
        return rv;
    }

    std::vector<unsigned char> idBytes;
    std::vector<unsigned char> labelBytes;
    prepareValueBuffer(attributes[0], idBytes);
    prepareValueBuffer(attributes[1], labelBytes);
    rv = rvAttributeValues(session, object, attributes.data(), attributes.size(), [&] {
        return takeReportedValue(attributes[0], idBytes) && takeReportedValue(attributes[1], labelBytes);
    });
    if (rv != CKR_OK) {
        return rv;
    }

    // The label ends at its first zero byte; the ID bytes are rendered by objectIdText.
    const auto labelEnd = std::find(labelBytes.begin(), labelBytes.end(), 0);
    label.assign(labelBytes.begin(), labelEnd);
    id = objectIdText(idBytes.data(), idBytes.size());
    return CKR_OK;
}

CK_RV CCryptoUtils::rvGetKeyTypeStr(CCryptoUtils& owner, std::string& err, ManagedSession& session,
                                    unsigned long object, std::string& typeText)
{
    std::vector<unsigned char> bytes;
    const CK_RV rv = owner.rvReadAttribute(session.hSession, object, CKA_KEY_TYPE, bytes);
    if (rv != CKR_OK) {
        return rv;
    }
    CK_KEY_TYPE keyType = 0;
    // bKeyTypeValue decides whether the bytes, including an empty value, form a key type; when
    // they do not, err is set and CKR_DATA_INVALID is returned.
    if (!bKeyTypeValue(bytes, keyType)) {
        err = "Key type value invalid.";
        return CKR_DATA_INVALID;
    }
    typeText = keyTypeText(keyType);
    return CKR_OK;
}

CK_RV CCryptoUtils::rvSetID(ManagedSession& session, unsigned long object, const std::vector<unsigned char>& id)
{
    // pValue is not const in CK_ATTRIBUTE; C_SetAttributeValue only reads the template.
    CK_ATTRIBUTE attribute{CKA_ID, const_cast<unsigned char*>(id.data()), id.size()};
    return g_ptr->C_SetAttributeValue(session.hSession, object, &attribute, 1);
}

CK_RV CCryptoUtils::rvSetLabel(ManagedSession& session, unsigned long object, const std::string& label)
{
    // The label is passed with its length and no terminating zero.
    CK_ATTRIBUTE attribute{CKA_LABEL, const_cast<char*>(label.data()), label.size()};
    return g_ptr->C_SetAttributeValue(session.hSession, object, &attribute, 1);
}

CK_RV CCryptoUtils::rvDeleteObjects(ManagedSession& session, unsigned long objectClass,
                                    const std::vector<unsigned char>& id)
{
    CK_OBJECT_CLASS classValue = objectClass;
    CK_ATTRIBUTE attributes[] = {
        {CKA_ID, const_cast<unsigned char*>(id.data()), id.size()},
        {CKA_CLASS, &classValue, sizeof classValue},
    };
    // A match must have both this ID and this class.
    const CK_RV initResult = g_ptr->C_FindObjectsInit(session.hSession, attributes, 2);
    if (initResult != CKR_OK) {
        return initResult;
    }
    std::array<CK_OBJECT_HANDLE, MAX_DELETED_OBJECTS> handles{};
    CK_ULONG found = 0;
    const CK_RV findResult = g_ptr->C_FindObjects(session.hSession, handles.data(), handles.size(), &found);
    // The search is finalised before the result is checked, so it is closed on every path once
    // C_FindObjectsInit succeeded.
    g_ptr->C_FindObjectsFinal(session.hSession);
    if (findResult != CKR_OK) {
        return findResult;
    }
    // The clamp keeps the loop inside the array even if the library reports more objects than fit.
    found = std::min<CK_ULONG>(found, handles.size());
    for (CK_ULONG index = 0; index < found; ++index) {
        const CK_RV rv = g_ptr->C_DestroyObject(session.hSession, handles[index]);
        // The loop stops at the first failure; objects destroyed before it stay deleted.
        if (rv != CKR_OK) {
            return rv;
        }
    }
    return CKR_OK;
}
