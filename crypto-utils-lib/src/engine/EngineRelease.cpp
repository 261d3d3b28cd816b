// Release of the loaded PKCS#11 engine: its functional and its structural reference.
#include "cryptoutils.h"

#include <openssl/engine.h>

void CCryptoUtils::EngineRelease::operator()(ENGINE* loaded) const noexcept
{
    ENGINE_finish(loaded);
    ENGINE_free(loaded);
}
