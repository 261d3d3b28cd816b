// Time of one ECDSA P-256 signature on the soft token through the client's token layer:
// the signing step alone (C_SignInit, C_Sign, DER encoding) and the whole bracket the client
// runs per signature (C_Initialize, login, key search, signing, DER, C_Finalize).
#include "FinalizeGuard.h"
#include "SessionGuard.h"
#include "SoftHsmToken.h"
#include "cryptoutils.h"
#include "vokt.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int ROUNDS = 200;
using Clock = std::chrono::steady_clock;

void Check(CK_RV rv, const char* what)
{
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rv));
    }
}

unsigned long OnlySlot(CCryptoUtils& crypto)
{
    unsigned long slot = 0;
    unsigned long tokenCount = 0;
    Check(crypto.rvFindSingleTokenSlot(slot, tokenCount), "slot lookup");
    if (tokenCount != 1) {
        throw std::runtime_error("expected one token");
    }
    return slot;
}

CK_OBJECT_HANDLE SigningKey(CCryptoUtils& crypto, ManagedSession& session)
{
    CK_OBJECT_HANDLE handles[64] = {};
    unsigned long count = 64;
    Check(crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles, &count, "vantorel"), "key search");
    if (count != 1) {
        throw std::runtime_error("expected one signing key");
    }
    return handles[0];
}

void SignOnce(CCryptoUtils& crypto, ManagedSession& session, CK_OBJECT_HANDLE key,
              const std::vector<unsigned char>& hash)
{
    std::vector<unsigned char> signature(4096);
    CCryptoUtils::EcdsaFailure failure = CCryptoUtils::EcdsaFailure::None;
    Check(crypto.rvSignECDSA(session, key, hash, 64, signature, failure), "ECDSA signing");
}

double MedianMicros(std::vector<Clock::duration> samples)
{
    std::sort(samples.begin(), samples.end());
    return std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
}

}  // namespace

int main()
{
    wxInitializer toolkit;
    vantorel::testing::SoftHsmToken token;
    token.generateEcKey("vantorel");
    ::setenv("VOKT_LIBRARY", VOKT_STANDIN_PATH, 1);
    if (iLoadLib(&gs_p11Library) != 0) {
        std::fprintf(stderr, "token library not loaded\n");
        return 1;
    }
    const std::vector<unsigned char> hash(32, 0x5a);
    std::vector<Clock::duration> signing, bracket;
    try {
        {
            const FinalizeGuard library = FinalizeGuard::initialize();
            Check(library.initResult(), "C_Initialize");
            CCryptoUtils crypto;
            ManagedSession session;
            SessionGuard closeSession(session);
            std::string error;
            Check(crypto.rvGetLoggedInSession(session, error, OnlySlot(crypto), token.pin(), CKU_USER, CKF_SERIAL_SESSION),
                  "login");
            const CK_OBJECT_HANDLE key = SigningKey(crypto, session);
            for (int round = 0; round < ROUNDS; ++round) {
                const auto start = Clock::now();
                SignOnce(crypto, session, key, hash);
                signing.push_back(Clock::now() - start);
            }
        }
        for (int round = 0; round < ROUNDS / 10; ++round) {
            const auto start = Clock::now();
            const FinalizeGuard library = FinalizeGuard::initialize();
            Check(library.initResult(), "C_Initialize");
            CCryptoUtils crypto;
            ManagedSession session;
            SessionGuard closeSession(session);
            std::string error;
            Check(crypto.rvGetLoggedInSession(session, error, OnlySlot(crypto), token.pin(), CKU_USER, CKF_SERIAL_SESSION),
                  "login");
            SignOnce(crypto, session, SigningKey(crypto, session), hash);
            bracket.push_back(Clock::now() - start);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    std::printf("ECDSA P-256 signature on the soft token (C_SignInit + C_Sign + DER), median of %d: %.1f us\n",
                ROUNDS, MedianMicros(signing));
    std::printf("Whole signing bracket of the client (initialise, login, find key, sign, DER, finalise), "
                "median of %d: %.1f us\n",
                ROUNDS / 10, MedianMicros(bracket));
    return 0;
}
