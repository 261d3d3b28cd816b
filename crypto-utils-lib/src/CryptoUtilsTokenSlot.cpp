// The slot of the one token that must be present.
#include "cryptoutils.h"

#include "vokt.h"

CK_RV CCryptoUtils::rvFindSingleTokenSlot(unsigned long& slot, unsigned long& tokenCount)
{
    tokenCount = 0;
    CK_ULONG count = 0;
    const CK_RV rv = g_ptr->C_GetSlotList(CK_TRUE, nullptr, &count);
    if (rv != CKR_OK) {
        return rv;
    }
    tokenCount = count;
    if (count == 0) {
        return CKR_OK;
    }
    // Room for one slot only: with more than one token present the library answers
    // CKR_BUFFER_TOO_SMALL, so exactly one token must be there.
    count = 1;
    return g_ptr->C_GetSlotList(CK_TRUE, &slot, &count);
}
