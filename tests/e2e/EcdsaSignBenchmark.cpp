// Time of one ECDSA P-256 signature on the soft token through the client's token layer
// (C_SignInit, C_Sign, DER encoding), in pairs beside the bare C_SignInit and C_Sign on the same
// session and key, and the whole bracket the client runs per signature (C_Initialize, login,
// key search, signing, DER, C_Finalize).
#include "FinalizeGuard.h"
#include "SessionGuard.h"
#include "SoftHsmToken.h"
#include "cryptoutils.h"
#include "vokt.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Pairs timed in the first phase; the whole-bracket phase runs ROUNDS / 10, that is 20 times.
constexpr int ROUNDS = 200;
using Clock = std::chrono::steady_clock;

// Turns any PKCS#11 error into an exception that names the step, caught once in main.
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
    // Any count other than one throws, so the benchmark never signs on a token it did not expect.
    Check(crypto.rvFindSingleTokenSlot(slot, tokenCount), "slot lookup");
    if (tokenCount != 1) {
        throw std::runtime_error("expected one token");
    }
    return slot;
}

CK_OBJECT_HANDLE SigningKey(CCryptoUtils& crypto, ManagedSession& session)
{
    // Room for 64 handles; count goes in as the capacity and comes back as the number found.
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
    // Throws on failure; failure is not inspected further.
    Check(crypto.rvSignECDSA(session, key, hash, 64, signature, failure), "ECDSA signing");
}

// The token's own work, with nothing of the client around it.
void BareSignOnce(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, std::vector<unsigned char>& hash)
{
    // Raw ECDSA on a 32-byte hash with no parameters, the same mechanism and key as the
    // token-layer call.
    CK_MECHANISM mechanism = {CKM_ECDSA, nullptr, 0};
    Check(g_ptr->C_SignInit(session, &mechanism, key), "C_SignInit");
    std::vector<unsigned char> signature(4096);
    CK_ULONG length = signature.size();
    Check(g_ptr->C_Sign(session, hash.data(), hash.size(), signature.data(), &length), "C_Sign");
}

// Takes its samples by value because it sorts them; with 200 samples it picks index 100. The
// vector must not be empty.
double MedianMicros(std::vector<Clock::duration> samples)
{
    std::sort(samples.begin(), samples.end());
    return std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
}

double MinMicros(const std::vector<Clock::duration>& samples)
{
    return std::chrono::duration<double, std::micro>(*std::min_element(samples.begin(), samples.end())).count();
}

// Steady clock, so changes to the wall clock cannot bend a sample.
Clock::duration TimeOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return Clock::now() - start;
}

}  // namespace

int main()
{
    // Sets up the toolkit that wxLogNull and the client code expect for the rest of main.
    wxInitializer toolkit;
    vantorel::testing::SoftHsmToken token;
    // The key is made before the library is loaded, under the label SigningKey searches for.
    token.generateEcKey("vantorel");
    ::setenv("VOKT_LIBRARY", VOKT_STANDIN_PATH, 1);
    // VOKT_LIBRARY is set just before this, so the path is in place before the library is loaded.
    int loaded = 0;
    {
        const wxLogNull quiet;  // the loader's progress records are not the benchmark's output
        // Only this call is silenced; wxLogNull's scope ends at the closing brace.
        loaded = iLoadLib(&gs_p11Library);
    }
    if (loaded != 0) {
        std::fprintf(stderr, "token library not loaded\n");
        return 1;
    }
    // 32 bytes, the size of a SHA-256 hash; the value only has to be the same in every call.
    const std::vector<unsigned char> hash(32, 0x5a);
    std::vector<Clock::duration> signing, bare, bracket;
    try {
        {
            // The inner scope ends the guards, session and client before the bracket rounds create
            // their own.
            const FinalizeGuard library = FinalizeGuard::initialize();
            Check(library.initResult(), "C_Initialize");
            CCryptoUtils crypto;
            ManagedSession session;
            SessionGuard closeSession(session);
            std::string error;
            Check(crypto.rvGetLoggedInSession(session, error, OnlySlot(crypto), token.pin(), CKU_USER,
                                              CKF_SERIAL_SESSION),
                  "login");
            const CK_OBJECT_HANDLE key = SigningKey(crypto, session);
            const auto throughTokenLayer = [&] { SignOnce(crypto, session, key, hash); };
            // A separate copy because BareSignOnce needs non-const data for C_Sign, while hash
            // stays const for the token-layer call.
            std::vector<unsigned char> bareHash = hash;
            const auto bareSign = [&] { BareSignOnce(session.hSession, key, bareHash); };
            // Which one goes first alternates.
            for (int round = 0; round < ROUNDS; ++round) {
                // Round 0 times the token layer first, round 1 the bare call first, so warm-up
                // effects split evenly between the two.
                if (round % 2 == 0) {
                    signing.push_back(TimeOf(throughTokenLayer));
                    bare.push_back(TimeOf(bareSign));
                } else {
                    bare.push_back(TimeOf(bareSign));
                    signing.push_back(TimeOf(throughTokenLayer));
                }
            }
        }
        // Each pass builds and tears down everything, so every sample includes C_Initialize,
        // login, key search, signing and C_Finalize.
        for (int round = 0; round < ROUNDS / 10; ++round) {
            const auto start = Clock::now();
            // Made after start is read, so the initialisation is inside the sample.
            const FinalizeGuard library = FinalizeGuard::initialize();
            Check(library.initResult(), "C_Initialize");
            CCryptoUtils crypto;
            ManagedSession session;
            SessionGuard closeSession(session);
            std::string error;
            Check(crypto.rvGetLoggedInSession(session, error, OnlySlot(crypto), token.pin(), CKU_USER,
                                              CKF_SERIAL_SESSION),
                  "login");
            // The key is searched for again each time because a new session and library state are
            // used.
            SignOnce(crypto, session, SigningKey(crypto, session), hash);
            bracket.push_back(Clock::now() - start);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    // Ratios are token layer over bare, so 1.00x means the client adds nothing; the median and the
    // minimum each get their own ratio.
    std::printf("ECDSA P-256 signature, token layer (C_SignInit, C_Sign, DER) vs bare C_SignInit + C_Sign: "
                "%.2fx median, %.2fx min (token layer median %.1f us, min %.1f us; bare median %.1f us, min %.1f us; "
                "%d pairs)\n",
                MedianMicros(signing) / MedianMicros(bare), MinMicros(signing) / MinMicros(bare), MedianMicros(signing),
                MinMicros(signing), MedianMicros(bare), MinMicros(bare), ROUNDS);
    // Median of 20 brackets, index 10 after sorting.
    std::printf("Whole signing bracket of the client (initialise, login, find key, sign, DER, finalise), "
                "median of %d: %.1f us\n",
                ROUNDS / 10, MedianMicros(bracket));
    return 0;
}
