#include "KeyTypeValue.h"

#include <cstring>

bool bKeyTypeValue(const std::vector<unsigned char>& bytes, CK_KEY_TYPE& keyType)
{
    if (bytes.empty()) {
        return false;
    }
    if (bytes.size() == sizeof(CK_KEY_TYPE)) {
        std::memcpy(&keyType, bytes.data(), sizeof(CK_KEY_TYPE));
    } else {
        keyType = bytes.front();
    }
    return true;
}
