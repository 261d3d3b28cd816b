/*
 * Reads a token's label, manufacturer, model and serial from CK_TOKEN_INFO. Each fixed-size field
 * is turned into a std::string.
 */
#include "TokenIdentity.h"

#include "FinalizeGuard.h"
#include "vokt.h"

#include <algorithm>

namespace {

template <std::size_t Size>
std::string paddedText(const unsigned char (&field)[Size])
{
    const auto* text = reinterpret_cast<const char*>(field);
    // The field may fill all Size bytes with no zero byte, so the search is bounded by Size.
    auto length = static_cast<std::size_t>(std::find(field, field + Size, 0) - field);
    // PKCS #11 pads these fields with blanks: "abc" followed by 29 blanks gives "abc".
    while (length > 0 && text[length - 1] == ' ') {
        --length;
    }
    return std::string(text, length);
}

}  // namespace

TokenIdentity tokenIdentityOf(const CK_TOKEN_INFO& info)
{
    return TokenIdentity{paddedText(info.label), paddedText(info.manufacturerID), paddedText(info.model),
                         paddedText(info.serialNumber)};
}

CK_RV rvReadTokenIdentity(unsigned long slot, TokenIdentity& identity)
{
    const FinalizeGuard library = FinalizeGuard::initialize();
    // An already initialised library is accepted and used as it is.
    if (library.initResult() != CKR_OK && library.initResult() != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        return library.initResult();
    }
    CK_TOKEN_INFO info{};
    const CK_RV rv = g_ptr->C_GetTokenInfo(slot, &info);
    if (rv == CKR_OK) {
        // On failure identity keeps its previous contents.
        identity = tokenIdentityOf(info);
    }
    return rv;
}
