#include "cryptoutils.h"

#include "SharedRandom.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Random source of CSR writing and software key generation, seeded once per process.
mbedtls_entropy_context s_entropy;
mbedtls_ctr_drbg_context s_ctr_drbg;
bool s_rnd_init = false;

constexpr unsigned char PERSONALISATION[9] = {'v', 'a', 'n', 't', 'o', 'r', 'e', 'l', '!'};

}  // namespace

int iSharedRandomBytes(void* /*unused*/, unsigned char* output, std::size_t length)
{
    if (!s_rnd_init) {
        return MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED;
    }
    return mbedtls_ctr_drbg_random(&s_ctr_drbg, output, length);
}

CCryptoUtils::CCryptoUtils() : CCryptoUtils(nullptr) {}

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
    if (mbedtls_ctr_drbg_seed(&s_ctr_drbg, mbedtls_entropy_func, &s_entropy, PERSONALISATION, sizeof PERSONALISATION) !=
        0) {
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

void CCryptoUtils::logFormatted(corvalin::LogLevel level, const char* format, ...) const
{
    if (logTarget == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    // Through the target's formatted variant, so that its own rules for empty and overlong
    // records apply as if the arguments had been handed to it.
    logTarget->log(level, "%s", text.c_str());
}
