#include "cryptoutils.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <openssl/engine.h>

#include <stdexcept>

namespace {

// Random source of CSR writing and software key generation, seeded once per process.
mbedtls_entropy_context s_entropy;
mbedtls_ctr_drbg_context s_ctr_drbg;
bool s_rnd_init = false;

constexpr unsigned char kPersonalisation[9] = {'v', 'a', 'n', 't', 'o', 'r', 'e', 'l', '!'};

}  // namespace

CCryptoUtils::CCryptoUtils() : CCryptoUtils(nullptr)
{
}

CCryptoUtils::CCryptoUtils(corvalin::ILogTarget* target) : logTarget(target)
{
    Init();
}

CCryptoUtils::~CCryptoUtils() = default;

void CCryptoUtils::Init()
{
    engine.reset();
    if (s_rnd_init) {
        return;
    }
    mbedtls_entropy_init(&s_entropy);
    mbedtls_ctr_drbg_init(&s_ctr_drbg);
    if (mbedtls_ctr_drbg_seed(&s_ctr_drbg, mbedtls_entropy_func, &s_entropy, kPersonalisation,
                              sizeof kPersonalisation) != 0) {
        // A failed seed leaves the contexts unusable: free them so the next object starts afresh.
        mbedtls_ctr_drbg_free(&s_ctr_drbg);
        mbedtls_entropy_free(&s_entropy);
        throw std::runtime_error("Failed to initialize rnd.");
    }
    s_rnd_init = true;
}

void CCryptoUtils::vFreeEngine()
{
    engine.reset();
}

void CCryptoUtils::EngineRelease::operator()(ENGINE* loaded) const noexcept
{
    ENGINE_finish(loaded);
    ENGINE_free(loaded);
}
