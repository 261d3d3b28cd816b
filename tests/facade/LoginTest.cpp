/*
 * Tests the facade's Login against a scripted HTTP server and software authenticators. A login
 * fetches the parameters with a GET on the login path, checks the relying party, asks an attached
 * authenticator for an assertion, posts the result and stores the returned token as the bearer.
 * Tests script answers by method and path, then inspect the recorded requests, the authenticator's
 * recorded assertion requests, the captured log and api.authorization. The fixture's authenticator
 * is held in an optional so that a test can detach it before attaching another one.
 */
#include "AttachedAuthenticator.h"
#include "CapturedLog.h"
#include "DeviceSeam.h"
#include "FacadeTest.h"
#include "SoftAuthenticator.h"
#include "webauthn.h"

#include <cpprest/json.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <optional>

using vantorel::testing::AttachedAuthenticator;
using vantorel::testing::Bytes;
using vantorel::testing::CtapVersion;
using vantorel::testing::Presence;
using vantorel::testing::SoftAuthenticator;
using vantorel::testing::StandinOrchestrator;

namespace {

const std::string EMAIL = "ana.lee@example.org";
// Set before each test and checked afterwards: a failed login must leave it in place, and no login
// request may send it.
const std::string OLD_BEARER = "Bearer eyJvbGQifQ.eyJydW4iOjF9.b2xk";
const std::string LOGIN_PATH = "/api/v1/login";

// Gives the unpadded URL-safe text, as the Base64UrlEncodeTest cases below check.
std::string base64Url(const Bytes& bytes)
{
    return base64_url_encode(bytes.data(), bytes.size());
}

// The buffer has one byte more than the text, which is more than any decoding of it needs. length
// goes in as the capacity and comes back as the decoded size. A nonzero return is recorded as a
// test failure, but the bytes are still returned.
std::string decodedText(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.size() + 1);
    std::size_t length = bytes.size();
    EXPECT_EQ(webauthn_base64_url_decode(text.data(), text.size(), bytes.data(), &length), 0) << text;
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// The 32-byte digest is compared with the clientDataHash that the authenticator was given.
Bytes sha256(const std::string& text)
{
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), hash.data());
    return hash;
}

// Counts the wrapper's walks over the authenticators; may plug one in at a given walk.
class WalkObserver {
public:
    // Installs a global hook that the wrapper calls on each walk over the authenticators. The hook
    // counts the walks and, on walk number walk, attaches the given authenticator. A walk of 0
    // never matches, because the count is at least 1 after the increment.
    explicit WalkObserver(SoftAuthenticator* pluggedInAtWalk = nullptr, int walk = 0)
    {
        webauthn::setWalkObserver([this, pluggedInAtWalk, walk] {
            if (++walks == walk) {
                // The pointer is dereferenced only on the matching walk, so any caller that passes
                // a walk number must also pass an authenticator.
                plugged = std::make_unique<AttachedAuthenticator>(*pluggedInAtWalk);
            }
        });
    }
    // Clearing the hook matters because it captures this; copying is deleted for the same reason.
    ~WalkObserver() { webauthn::setWalkObserver({}); }
    WalkObserver(const WalkObserver&) = delete;
    WalkObserver& operator=(const WalkObserver&) = delete;

    int walks = 0;
    std::unique_ptr<AttachedAuthenticator> plugged;
};

}  // namespace

// A user of the stand-in service with a credential on a CTAP 2.1 authenticator that is
// plugged in; the facade carries a bearer value from an earlier run in the configuration.
class LoginTest : public FacadeTest {
protected:
    // Registers the user with the credential's id and public key, and puts the old bearer into the
    // configuration through SetAuthorization, so that tests can see whether Login replaces or
    // leaves it.
    LoginTest()
    {
        server.addFidoUser(EMAIL, base64Url(credentialId), authenticator.publicKeyPem(credentialId));
        api.authorization = OLD_BEARER;
        api.SetAuthorization();
    }

    // The client data must carry this exact text, with no trailing slash.
    std::string origin() const { return server.baseUrl(); }

    // Login parameters as the service would send them, with fields overridden.
    vantorel::testing::ScriptedResponse parameters(const std::function<void(web::json::value&)>& change = {}) const
    {
        // The defaults carry an origin with a trailing slash and rpId 127.0.0.1. change runs after
        // them, so it can override a field or add one such as uv.
        auto json = web::json::value::object();
        json["challenge"] = web::json::value::string("q0vKkQ-_Zm9v");
        json["credentials"] = web::json::value::array({web::json::value::string(base64Url(credentialId))});
        json["origin"] = web::json::value::string(origin() + "/");
        json["rpId"] = web::json::value::string("127.0.0.1");
        json["rpName"] = web::json::value::string("Vantorel");
        if (change) {
            change(json);
        }
        return jsonAnswer(json.serialize());
    }

    // The token comes without the "Bearer " prefix; Login adds it, as the checks on
    // api.authorization show.
    void scriptTokenAnswer() { server.script("POST", LOGIN_PATH, {jsonAnswer(R"({"token":"eyJuZXcifQ.e30.c2ln"})")}); }

    std::vector<vantorel::testing::RecordedRequest> loginRequests() const
    {
        std::vector<vantorel::testing::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            // A prefix test, so the GET with its ?email= query matches as well as the POST.
            if (request.target.rfind(LOGIN_PATH, 0) == 0) {
                found.push_back(request);
            }
        }
        return found;
    }

    web::json::value loginBody() const
    {
        const auto requests = loginRequests();
        // A login is a GET for the parameters followed by a POST, so this helper holds only right
        // after a single Login; the body is taken from the POST.
        EXPECT_EQ(requests.size(), 2u);
        return requests.empty() ? web::json::value() : web::json::value::parse(requests.back().body);
    }

    // Members initialize in declaration order: credentialId needs the authenticator, and attached
    // wraps it, so reordering these lines breaks the fixture.
    SoftAuthenticator authenticator{CtapVersion::Ctap21};
    Bytes credentialId = authenticator.addCredential("127.0.0.1");
    // Built in place so that tests can call reset() to unplug the fixture's authenticator.
    std::optional<AttachedAuthenticator> attached{std::in_place, authenticator};
};

TEST_F(LoginTest, VerifiedLoginStoresTheBearerThatTheNextCallSends)
{
    // Nothing is scripted, so the server's own flow checks the assertion. The second argument is
    // the wait in seconds.
    api.Login(EMAIL, 1);

    EXPECT_EQ(server.loginVerdict(), "verified");
    // The new bearer must differ from the old one and is then sent unchanged with the next call.
    EXPECT_EQ(api.authorization.rfind("Bearer eyJ", 0), 0u) << api.authorization;
    EXPECT_NE(api.authorization, OLD_BEARER);
    api.AcceptForSigning(TOKEN);
    EXPECT_EQ(server.requests().back().header("Authorization"), api.authorization);
}

// The bearer of an earlier run belongs to another login: it goes with neither request.
TEST_F(LoginTest, LoginRequestsCarryNoEarlierBearer)
{
    api.Login(EMAIL, 1);

    const auto requests = loginRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The address travels as a query parameter of the GET; neither request sends the configured
    // bearer.
    EXPECT_EQ(requests[0].target, "/api/v1/login?email=ana.lee@example.org");
    for (const auto& request : requests) {
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.method;
        EXPECT_EQ(request.header("User-Agent"), "Vantorel Enroller");
    }
}

TEST_F(LoginTest, RequestCarriesTheExactClientDataAndTheAssertion)
{
    // These scripted answers replace the server's own handling of both login requests.
    server.script("GET", LOGIN_PATH, {parameters()});
    scriptTokenAnswer();

    api.Login(EMAIL, 0);

    // The origin here has no slash, although the parameters sent one with a trailing slash.
    const std::string clientData =
        "{ \"challenge\": \"q0vKkQ-_Zm9v\", \"origin\": \"" + origin() + "\", \"type\": \"webauthn.get\" }";
    const web::json::value body = loginBody();
    for (const char* key : {"clientDataJSON", "authenticatorData", "signature", "credentialId"}) {
        EXPECT_EQ(body.at(key).as_string().find('='), std::string::npos) << key;
    }
    EXPECT_EQ(decodedText(body.at("clientDataJSON").as_string()), clientData);
    EXPECT_EQ(body.at("credentialId").as_string(), base64Url(credentialId));
    // 37 bytes is the WebAuthn layout of a 32-byte rpId hash, one flags byte and a 4-byte counter,
    // with no extensions.
    EXPECT_EQ(decodedText(body.at("authenticatorData").as_string()).size(), 37u);
    // The hash the authenticator signed matches the posted client data text byte for byte.
    EXPECT_EQ(authenticator.assertionRequests().back().clientDataHash, sha256(clientData));
    EXPECT_EQ(authenticator.assertionRequests().back().rpId, "127.0.0.1");
    EXPECT_EQ(api.authorization, "Bearer eyJuZXcifQ.e30.c2ln");
}

TEST_F(LoginTest, OriginLosesOneTrailingSlash)
{
    const struct {
        std::string sent;
        std::string inClientData;
    } cases[] = {
        {origin() + "/", origin()},
        {origin() + "//", origin() + "/"},
        {origin(), origin()},
    };
    scriptTokenAnswer();
    // Each row logs in once; the log line and the posted client data must both show the origin
    // with exactly one trailing slash removed.
    for (const auto& testCase : cases) {
        server.script("GET", LOGIN_PATH, {parameters([&](web::json::value& json) {
                          json["origin"] = web::json::value::string(testCase.sent);
                      })});
        CapturedLog log;
        api.Login(EMAIL, 0);
        const std::string clientData =
            decodedText(web::json::value::parse(server.requests().back().body).at("clientDataJSON").as_string());
        EXPECT_NE(clientData.find("\"origin\": \"" + testCase.inClientData + "\""), std::string::npos) << clientData;
        EXPECT_TRUE(log.contains(wxLOG_Message, "Origin: " + testCase.inClientData + ", rpName: 127.0.0.1"));
    }
}

TEST_F(LoginTest, ChallengeIsJsonEscapedInTheClientData)
{
    server.script("GET", LOGIN_PATH, {parameters([](web::json::value& json) {
                      json["challenge"] = web::json::value::string("abc\", \"type\": \"webauthn.create");
                  })});
    scriptTokenAnswer();

    api.Login(EMAIL, 0);

    const std::string clientData = decodedText(loginBody().at("clientDataJSON").as_string());
    const web::json::value parsed = web::json::value::parse(clientData);
    EXPECT_EQ(parsed.at("type").as_string(), "webauthn.get");
    // Parsing the decoded client data proves the injected text stayed inside the challenge string
    // and added no member.
    EXPECT_EQ(parsed.at("challenge").as_string(), "abc\", \"type\": \"webauthn.create");
}

// An assertion for another relying party must not be relayed: nothing asks an authenticator
// and nothing is sent.
TEST_F(LoginTest, RelyingPartyOfAnotherSiteIsRefusedBeforeAnyAuthenticatorIsAsked)
{
    const struct {
        const char* name;
        std::string rpId;
        std::string origin;
    } cases[] = {
        {"another rpId", "orchestrator.vantorel.example", "https://orchestrator.vantorel.example/"},
        {"another origin", "127.0.0.1", "https://orchestrator.vantorel.example/"},
        {"no origin", "127.0.0.1", ""},
        {"no rpId", "", origin() + "/"},
    };
    for (const auto& testCase : cases) {
        // Clears the recorded requests so that the count of one login request below belongs to
        // this case alone.
        server.reset();
        server.script("GET", LOGIN_PATH, {parameters([&](web::json::value& json) {
                          json["rpId"] = web::json::value::string(testCase.rpId);
                          json["origin"] = web::json::value::string(testCase.origin);
                      })});
        EXPECT_EQ(messageOf([&] { api.Login(EMAIL, 0); }), "The login parameters do not belong to this server.")
            << testCase.name;
        EXPECT_TRUE(authenticator.assertionRequests().empty()) << testCase.name;
        // Only the GET was made: the check refuses the parameters before any assertion is asked
        // for or posted.
        EXPECT_EQ(loginRequests().size(), 1u) << testCase.name;
        EXPECT_EQ(api.authorization, OLD_BEARER);
    }
}

TEST_F(LoginTest, ParameterFailuresBecomeTheUsersTexts)
{
    vantorel::testing::ScriptedResponse dropped;
    dropped.drop = true;
    const struct {
        const char* name;
        vantorel::testing::ScriptedResponse answer;
        // Matching by prefix covers the dropped connection, whose text ends with whatever the
        // connection error says.
        std::string expected;  // the whole text, or its beginning when it ends with ": "
    } cases[] = {
        {"unknown user", failure(400, "Bad Request"), "User not found: " + EMAIL},
        {"server error", failure(500, "Internal Server Error"),
         "API error: error calling getAssertionParameters: Internal Server Error Error Code: 500"},
        {"forbidden", failure(403, "Forbidden"),
         "API error: error calling getAssertionParameters: Forbidden Error Code: 403"},
        {"dropped", dropped, "Connection error - ensure that your internet connection works: "},
    };
    for (const auto& testCase : cases) {
        server.script("GET", LOGIN_PATH, {testCase.answer});
        CapturedLog log;
        const std::string message = messageOf([&] { api.Login(EMAIL, 0); });
        // A status of 400 becomes the user-not-found text with the address, and other statuses
        // keep the API error text. None of these failures writes a log record.
        if (testCase.expected.back() == ' ') {
            EXPECT_EQ(message.rfind(testCase.expected, 0), 0u) << testCase.name << ": " << message;
        } else {
            EXPECT_EQ(message, testCase.expected) << testCase.name;
        }
        EXPECT_TRUE(log.records().empty()) << testCase.name;
        EXPECT_EQ(api.authorization, OLD_BEARER);
    }
    EXPECT_TRUE(authenticator.assertionRequests().empty());
}

TEST_F(LoginTest, UnknownAddressOfTheServiceItselfIsUserNotFound)
{
    // Nothing is scripted, so the server's own answer for an unknown address yields the same text
    // as a scripted 400.
    EXPECT_EQ(messageOf([&] { api.Login("nobody@example.org", 0); }), "User not found: nobody@example.org");
}

TEST_F(LoginTest, LoginFailuresAreLoggedAsWarningsAndLeaveTheBearer)
{
    vantorel::testing::ScriptedResponse dropped;
    dropped.drop = true;
    server.script("GET", LOGIN_PATH, {parameters()});
    // The two POST answers are used in order: the first Login gets 403 and the second gets a
    // dropped connection.
    server.script("POST", LOGIN_PATH, {failure(403, "Forbidden"), dropped});

    CapturedLog refusedLog;
    const std::string refused = messageOf([&] { api.Login(EMAIL, 0); });
    EXPECT_EQ(refused, "API error: error calling login: Forbidden Error Code: 403");
    EXPECT_TRUE(refusedLog.contains(wxLOG_Warning, refused));
    EXPECT_EQ(api.authorization, OLD_BEARER);

    CapturedLog droppedLog;
    const std::string lost = messageOf([&] { api.Login(EMAIL, 0); });
    // A failed POST uses the short connection prefix, while a failed parameters request uses the
    // long one. Both failures are logged as warnings with exactly the text the user sees.
    EXPECT_EQ(lost.rfind("Connection error: ", 0), 0u) << lost;
    EXPECT_TRUE(droppedLog.contains(wxLOG_Warning, lost));
    EXPECT_EQ(api.authorization, OLD_BEARER);

    // The configuration's key is what it was: a later update query still sends it.
    api.GetUpdateUrl("vaduru", "1.4.1");
    // The failed logins did not touch the configured key, so later calls still send it.
    EXPECT_EQ(server.requests().back().header("Authorization"), OLD_BEARER);
}

TEST_F(LoginTest, AuthenticatorAnswersBecomeTheUsersTexts)
{
    const struct {
        const char* name;
        void (*script)(SoftAuthenticator&);
        int logged;
        const char* expected;
    } cases[] = {
        {"credential not on the authenticator", [](SoftAuthenticator&) {}, WEBAUTHN_ERR_NO_CREDENTIALS,
         "The Tessik used to log-in is not registered on the server."},
        {"authenticator wants a PIN", [](SoftAuthenticator& a) { a.requirePinForAssertions(true); },
         WEBAUTHN_ERR_PIN_REQUIRED, "Failed to get assertion."},
        {"user did not touch it", [](SoftAuthenticator& a) { a.setPresence(Presence::TimedOut); }, WEBAUTHN_ERR_TIMEOUT,
         "Failed to get assertion."},
    };
    // Each case uses a fresh CTAP 2.0 authenticator and detaches the fixture's one. In the
    // no-credentials case the parameters list the fixture's credential, which the other
    // authenticator lacks. In the other cases they list the other authenticator's own credential.
    for (const auto& testCase : cases) {
        SoftAuthenticator other(CtapVersion::Ctap20);
        const Bytes otherId = other.addCredential("127.0.0.1");
        testCase.script(other);
        attached.reset();
        const AttachedAuthenticator attachedOther(other);
        server.script("GET", LOGIN_PATH, {parameters([&](web::json::value& json) {
                          const Bytes& id = testCase.logged == WEBAUTHN_ERR_NO_CREDENTIALS ? credentialId : otherId;
                          json["credentials"] = web::json::value::array({web::json::value::string(base64Url(id))});
                      })});
        CapturedLog log;
        EXPECT_EQ(messageOf([&] { api.Login(EMAIL, 0); }), testCase.expected) << testCase.name;
        // The log keeps the wrapper's numeric code at error level, while the user gets a fixed
        // text.
        EXPECT_TRUE(log.contains(wxLOG_Error, "webauthn_assert_get returned: " + std::to_string(testCase.logged)))
            << testCase.name;
        EXPECT_FALSE(other.assertionRequests().empty());
        EXPECT_FALSE(other.assertionRequests().back().pinUvAuthParam) << "Login never supplies a PIN";
        const auto requests = loginRequests();
        // A failed assertion stops the login before anything is posted.
        EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r.method == "POST"; }))
            << testCase.name << ": nothing is posted";
    }
}

TEST_F(LoginTest, WaitForAnAuthenticatorIsBoundedBySeconds)
{
    // No authenticator is attached, so each Login waits out its bound and fails.
    attached.reset();
    server.script("GET", LOGIN_PATH, {parameters()});
    // Pairs of wait seconds and expected walks: 0 gives one walk, 1 gives ten walks, and a
    // negative wait is treated like 0.
    for (const auto& [seconds, attempts] : {std::pair{0, 1}, std::pair{1, 10}, std::pair{-3, 1}}) {
        const WalkObserver observer;
        CapturedLog log;
        // A lambda may not capture a structured binding in C++17 (clang refuses it).
        const int wait = seconds;
        EXPECT_EQ(messageOf([&] { api.Login(EMAIL, wait); }), "Failed to get assertion.");
        EXPECT_EQ(observer.walks, attempts) << seconds;
        EXPECT_TRUE(log.contains(wxLOG_Error, "webauthn_assert_get returned: 4"));
    }
}

TEST_F(LoginTest, AuthenticatorPluggedInDuringTheWaitIsUsed)
{
    attached.reset();
    // The fixture's authenticator is attached on the fourth walk, within a wait of 2 seconds.
    const WalkObserver observer(&authenticator, 4);

    api.Login(EMAIL, 2);

    // Exactly four walks show that the waiting stops as soon as an authenticator appears.
    EXPECT_EQ(observer.walks, 4);
    EXPECT_EQ(server.loginVerdict(), "verified");
}

TEST_F(LoginTest, UserVerificationGoesAsTheServiceAsks)
{
    // Built-in user verification lets an assertion with uv succeed without a PIN on this
    // authenticator.
    SoftAuthenticator ctap20(CtapVersion::Ctap20);  // takes "uv" as an option, not as a token
    ctap20.setBuiltInUserVerification(true);
    const Bytes id = ctap20.addCredential("127.0.0.1");
    attached.reset();
    const AttachedAuthenticator attachedCtap20(ctap20);
    scriptTokenAnswer();
    const struct {
        std::optional<bool> uv;
    } cases[] = {{std::nullopt}, {false}, {true}};
    for (const auto& testCase : cases) {
        server.script("GET", LOGIN_PATH, {parameters([&](web::json::value& json) {
                          json["credentials"] = web::json::value::array({web::json::value::string(base64Url(id))});
                          if (testCase.uv) {
                              json["uv"] = web::json::value::boolean(*testCase.uv);
                          }
                      })});
        api.Login(EMAIL, 0);
        const auto seen = ctap20.assertionRequests().back();
        // The uv option follows the parameters: absent stays absent, and false and true pass
        // through. up is never set.
        EXPECT_EQ(seen.uv, testCase.uv);
        EXPECT_EQ(seen.up, std::nullopt);
    }
}

TEST_F(LoginTest, EmptyCredentialListStillAsksTheAuthenticator)
{
    // The second argument makes this credential discoverable, so the authenticator can answer with
    // no allow list at all.
    const Bytes resident = authenticator.addCredential("127.0.0.1", true);
    server.script("GET", LOGIN_PATH,
                  {parameters([](web::json::value& json) { json["credentials"] = web::json::value::array(); })});
    scriptTokenAnswer();
    CapturedLog log;

    api.Login(EMAIL, 0);

    EXPECT_TRUE(log.contains(wxLOG_Warning, "Parameters has no credentials set."));
    EXPECT_TRUE(authenticator.assertionRequests().back().allowList.empty());
    // The posted id is the resident credential, so it is taken from the authenticator's answer and
    // not from the parameters.
    EXPECT_EQ(loginBody().at("credentialId").as_string(), base64Url(resident));
}

TEST_F(LoginTest, CredentialIdsMustDecodeWholeAndFit)
{
    // 512 mod 3 is 2, so 512 bytes encode to 683 characters. One "=" completes the last
    // 4-character group, and "==" goes past it.
    const std::string fits(base64Url(Bytes(512, 0x33)));
    const std::string tooLong(base64Url(Bytes(513, 0x33)));
    const struct {
        const char* name;
        std::string id;
        const char* expected;  // empty: the authenticator is asked
    } cases[] = {
        {"512 bytes", fits, ""},
        {"512 bytes, padded", fits + "=", ""},
        {"513 bytes", tooLong, "Failed to decode credential."},
        {"standard Base64", "+/+/", "Failed to decode credential."},
        {"padded past the group", fits + "==", "Failed to decode credential."},
        {"empty", "", "Failed to add credential."},
    };
    for (const auto& testCase : cases) {
        server.script("GET", LOGIN_PATH, {parameters([&](web::json::value& json) {
                          // A valid credential comes first, so a success shows the tested id as
                          // the last allow-list entry.
                          json["credentials"] =
                              web::json::value::array({web::json::value::string(base64Url(credentialId)),
                                                       web::json::value::string(testCase.id)});
                      })});
        const std::size_t asked = authenticator.assertionRequests().size();
        scriptTokenAnswer();
        if (std::string(testCase.expected).empty()) {
            api.Login(EMAIL, 0);
            EXPECT_EQ(authenticator.assertionRequests().back().allowList.back(), Bytes(512, 0x33)) << testCase.name;
        } else {
            EXPECT_EQ(messageOf([&] { api.Login(EMAIL, 0); }), testCase.expected) << testCase.name;
            // A bad id fails before the authenticator is asked, so its request count stays the
            // same.
            EXPECT_EQ(authenticator.assertionRequests().size(), asked) << testCase.name;
        }
    }
}

TEST_F(LoginTest, CookieOfTheParametersAnswerGoesWithTheLogin)
{
    auto answer = parameters();
    answer.headers.push_back({"Set-Cookie", "SESSION=f1d0; Path=/; HttpOnly"});
    server.script("GET", LOGIN_PATH, {answer});
    scriptTokenAnswer();

    api.Login(EMAIL, 0);

    // The Set-Cookie value, attributes included, comes back verbatim as the POST's Cookie header.
    EXPECT_EQ(loginRequests().back().header("Cookie"), "SESSION=f1d0; Path=/; HttpOnly");
}

TEST(Base64UrlEncodeTest, BufferAndRangeGiveTheSameUnpaddedText)
{
    std::vector<unsigned char> bytes(900);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = static_cast<unsigned char>(index * 7);
    }
    const webauthn_buf buffer{bytes.size(), bytes.data()};

    const std::string text = base64_url_encode(&buffer);
    // 900 bytes are 300 groups of 3, so the text is 1200 characters with no padding. A single zero
    // byte gives "AA".
    EXPECT_EQ(text.size(), 1200u);
    EXPECT_EQ(text, base64_url_encode(bytes.data(), bytes.size()));
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(base64_url_encode(bytes.data(), 1), "AA");
    EXPECT_EQ(base64_url_encode(bytes.data(), 0), "");
}

TEST(Base64UrlEncodeTest, BufferWithoutStorageIsAPlainException)
{
    // A length of 4 with no storage must raise an error that is not a user message.
    const webauthn_buf buffer{4, nullptr};
    EXPECT_THROW(base64_url_encode(&buffer), std::exception);
    // EXPECT_THROW only proves some std::exception was raised; this second call checks that it is
    // not a msg_exception.
    try {
        base64_url_encode(&buffer);
    } catch (const msg_exception&) {
        ADD_FAILURE() << "not a message for the user";
    } catch (const std::exception&) {
    }
}
