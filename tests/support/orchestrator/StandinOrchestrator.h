#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RecordedRequest.h"
#include "ScriptedResponse.h"
#include "TemporaryDirectory.h"

namespace vantorel::testing {

class TrustedTestAuthority;

struct StandinOptions {
    // Names in the server certificate; the base URL uses 127.0.0.1 when it is among them,
    // otherwise the first name (which must resolve to 127.0.0.1).
    std::vector<std::string> serverNames{"127.0.0.1", "localhost"};
    // Further command-line arguments of the stand-in, e.g. {"--demo"} or {"--ready-after", "2"}.
    std::vector<std::string> extraArguments;
};

// How far a streamed answer (ScriptedResponse::streamBytes) got before it ended.
struct StreamedAnswer {
    std::string target;
    std::uint64_t total = 0;
    std::uint64_t sent = 0;  // bytes of the body written before the client stopped reading
    bool complete = false;
};

// A signature session made on the stand-in: its calls need "Bearer " + jwt, and the
// launch URL names the token, the JWT and the stand-in's base URL.
struct StandinSession {
    std::string token;
    std::string jwt;
    std::string launchUrl;
};

// The HTTPS stand-in of the orchestrator service, started for one test: a private temp dir,
// a server certificate from the process's trusted test CA (SSL_CERT_FILE points to it while
// any stand-in lives), and the Python server on a free loopback port. The destructor stops
// the server and removes the temp dir; the server also ends by itself if this process dies.
class StandinOrchestrator {
public:
    StandinOrchestrator();
    explicit StandinOrchestrator(StandinOptions options);
    ~StandinOrchestrator();
    StandinOrchestrator(const StandinOrchestrator&) = delete;
    StandinOrchestrator& operator=(const StandinOrchestrator&) = delete;

    std::string baseUrl() const;  // "https://127.0.0.1:<port>"
    int port() const { return m_port; }
    std::string caFile() const;

    // Answers for requests with this method and raw path (no query), in order; the last
    // answer stays for every later match. Replaces an earlier script for the same route.
    void script(const std::string& method, const std::string& path, std::vector<ScriptedResponse> responses);
    // Every request but the control calls, in arrival order, exactly as received.
    std::vector<RecordedRequest> requests() const;
    // Forgets scripts and recorded requests.
    void reset();

    // A new signature session whose uploaded signatures are verified with this public key
    // (PEM text; empty: the key given with --verify-key, or none) and whose readiness
    // query answers 404 `readyAfter` times before it reports ready.
    StandinSession createSession(const std::string& verifyKeyPem = {}, int readyAfter = 0);
    // The launch URL printed at start with --demo; empty otherwise.
    std::string launchUrl() const;
    // Verdict on the last uploaded signature: "none", "verified", "invalid" or "unverified".
    std::string signatureVerdict() const;
    // The streamed answers that have ended, in the order they ended.
    std::vector<StreamedAnswer> streams() const;
    // The server's whole state as JSON text (sessions, their verdicts, hashes, signatures).
    std::string stateJson() const;

    // A user who logs in with this FIDO2 credential (id as unpadded base64url, ES256 public key
    // as PEM); `uv` goes into the login parameters as given, "none" leaves it out.
    enum class UserVerification { None, False, True };
    void addFidoUser(const std::string& email, const std::string& credentialIdBase64Url,
                     const std::string& publicKeyPem, UserVerification uv = UserVerification::False);
    // Verdict on the last login: "none", "verified" or "refused: " and the failed check.
    std::string loginVerdict() const;

private:
    std::shared_ptr<TrustedTestAuthority> m_authority;
    TemporaryDirectory m_directory;
    std::string m_host;
    std::unique_ptr<ChildProcess> m_server;
    int m_port = 0;
};

}  // namespace vantorel::testing
