#include "StandinOrchestrator.h"

#include <algorithm>
#include <stdexcept>

#include <cpprest/http_client.h>
#include <cpprest/json.h>

#include "TrustedTestAuthority.h"

namespace vantorel::testing {
namespace {

using web::http::methods;
using web::http::status_codes;

// Copies the characters byte for byte, so a body can be handed to the base64 encoder.
std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The reverse of bytesOf; a decoded body may hold any bytes, zeros included, and the string keeps
// them all.
std::string textOf(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string chooseHost(const std::vector<std::string>& names)
{
    if (names.empty()) {
        throw std::invalid_argument("StandinOrchestrator: the server certificate needs a name");
    }
    const bool hasLoopbackAddress = std::find(names.begin(), names.end(), "127.0.0.1") != names.end();
    return hasLoopbackAddress ? "127.0.0.1" : names.front();
}

web::json::value toJson(const ScriptedResponse& response)
{
    auto headers = web::json::value::array();
    size_t index = 0;
    // Headers go out as an array of two-element arrays rather than an object, which keeps their
    // order and lets a name appear twice.
    for (const auto& [name, value] : response.headers) {
        auto pair = web::json::value::array(2);
        pair[0] = web::json::value::string(name);
        pair[1] = web::json::value::string(value);
        headers[index++] = pair;
    }
    auto json = web::json::value::object();
    json["status"] = web::json::value::number(response.status);
    // An empty reason is left out rather than sent as an empty string; piece_bytes below is
    // likewise left out at zero.
    if (!response.reason.empty()) {
        json["reason"] = web::json::value::string(response.reason);
    }
    json["headers"] = headers;
    // The body is base64-encoded so arbitrary bytes survive the JSON text.
    json["body_base64"] = web::json::value::string(utility::conversions::to_base64(bytesOf(response.body)));
    json["delay_ms"] = web::json::value::number(response.delayMs);
    json["drop"] = web::json::value::boolean(response.drop);
    json["stream_bytes"] = web::json::value::number(response.streamBytes);
    json["chunked"] = web::json::value::boolean(response.chunked);
    if (response.pieceBytes > 0) {
        json["piece_bytes"] = web::json::value::number(response.pieceBytes);
    }
    json["piece_pause_ms"] = web::json::value::number(response.piecePauseMs);
    return json;
}

RecordedRequest fromJson(const web::json::value& json)
{
    RecordedRequest request;
    request.method = json.at("method").as_string();
    request.target = json.at("target").as_string();
    // Each header arrives as a [name, value] pair; at() throws on a missing entry, so a malformed
    // record fails the test instead of yielding partial data.
    for (const auto& header : json.at("headers").as_array()) {
        request.headers.emplace_back(header.at(0).as_string(), header.at(1).as_string());
    }
    request.body = textOf(utility::conversions::from_base64(json.at("body_base64").as_string()));
    // received_at is read as seconds in floating point.
    request.receivedAtSeconds = json.at("received_at").as_double();
    return request;
}

// One call of the stand-in's control interface; anything but 2xx is a broken fixture.
web::http::http_response control(const std::string& baseUrl, const web::http::method& method, const std::string& path,
                                 const web::json::value* body = nullptr)
{
    web::http::client::http_client client(baseUrl);
    web::http::http_request request(method);
    request.set_request_uri(path);
    if (body != nullptr) {
        request.set_body(*body);
    }
    auto response = client.request(request).get();
    if (response.status_code() >= 300) {
        throw std::runtime_error("stand-in control call " + method + " " + path + " failed with " +
                                 std::to_string(response.status_code()) + ": " + response.extract_string(true).get());
    }
    return response;
}

}  // namespace

StandinOrchestrator::StandinOrchestrator() : StandinOrchestrator(StandinOptions{}) {}

// Members are built in declaration order: m_authority first, so SSL_CERT_FILE already names the
// test CA before the server starts, then the temp directory, then the host.
StandinOrchestrator::StandinOrchestrator(StandinOptions options)
    : m_authority(TrustedTestAuthority::acquire()),
      m_directory("vantorel-orchestrator-standin"),
      m_host(chooseHost(options.serverNames))
{
    const auto certFile = m_directory.path() / "server.pem";
    const auto keyFile = m_directory.path() / "server-key.pem";
    // The certificate carries exactly the requested names and is signed by the shared CA, so a
    // client that trusts caFile() accepts it.
    m_authority->authority().issueServerCertificate(options.serverNames, certFile, keyFile);

    std::vector<std::string> arguments{
        STANDIN_PYTHON, ORCHESTRATOR_STANDIN_SCRIPT, "--cert", certFile.string(), "--key", keyFile.string()};
    // Extra arguments follow --cert and --key; for example {"--ready-after", "2"} appends those
    // two words.
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    // The child is given "LISTENING " as its ready marker; readyText() is the text that the next
    // step parses as the port.
    m_server = std::make_unique<ChildProcess>(arguments, "LISTENING ");
    try {
        // std::stoi accepts leading digits, so "8443" and "8443 extra" both give 8443; text
        // without a leading number throws and is reported with the raw text.
        m_port = std::stoi(m_server->readyText());
    } catch (const std::exception&) {
        throw std::runtime_error("stand-in orchestrator reported a bad port: " + m_server->readyText());
    }
}

// Members are destroyed in reverse order: the server process goes before the temp directory
// holding its key, and the CA reference is dropped last.
StandinOrchestrator::~StandinOrchestrator() = default;

std::string StandinOrchestrator::baseUrl() const
{
    return "https://" + m_host + ":" + std::to_string(m_port);
}

std::string StandinOrchestrator::caFile() const
{
    return m_authority->authority().caFile();
}

void StandinOrchestrator::script(const std::string& method, const std::string& path,
                                 std::vector<ScriptedResponse> responses)
{
    auto list = web::json::value::array(responses.size());
    for (size_t i = 0; i < responses.size(); ++i) {
        list[i] = toJson(responses[i]);
    }
    auto body = web::json::value::object();
    body["method"] = web::json::value::string(method);
    body["path"] = web::json::value::string(path);
    body["responses"] = list;
    control(baseUrl(), methods::POST, "/__standin/script", &body);
}

std::vector<RecordedRequest> StandinOrchestrator::requests() const
{
    // The whole list is fetched and decoded on each call; a record missing any field makes
    // fromJson throw.
    const auto json = control(baseUrl(), methods::GET, "/__standin/requests").extract_json(true).get();
    std::vector<RecordedRequest> result;
    for (const auto& entry : json.as_array()) {
        result.push_back(fromJson(entry));
    }
    return result;
}

void StandinOrchestrator::reset()
{
    control(baseUrl(), methods::POST, "/__standin/reset");
}

StandinSession StandinOrchestrator::createSession(const std::string& verifyKeyPem, int readyAfter)
{
    auto body = web::json::value::object();
    // An empty PEM leaves the field out of the request entirely instead of sending an empty
    // string.
    if (!verifyKeyPem.empty()) {
        body["verify_key_pem"] = web::json::value::string(verifyKeyPem);
    }
    body["ready_after"] = web::json::value::number(readyAfter);
    const auto json = control(baseUrl(), methods::POST, "/__standin/sessions", &body).extract_json(true).get();
    // The answer must carry token, jwt and launch_url; at() throws if any of them is missing.
    return {json.at("token").as_string(), json.at("jwt").as_string(), json.at("launch_url").as_string()};
}

std::string StandinOrchestrator::launchUrl() const
{
    for (const auto& line : m_server->earlyLines()) {
        // rfind from position 0 can only match at the start, so this is a prefix test; the first
        // matching early line wins.
        if (line.rfind("vantorel-signer://", 0) == 0) {
            return line;
        }
    }
    return {};
}

std::string StandinOrchestrator::signatureVerdict() const
{
    // Fetches the whole state document and keeps only last_verdict; streams, stateJson and
    // loginVerdict each fetch it anew, so two of them may see different states.
    const auto json = control(baseUrl(), methods::GET, "/__standin/state").extract_json(true).get();
    return json.at("last_verdict").as_string();
}

std::vector<StreamedAnswer> StandinOrchestrator::streams() const
{
    const auto json = control(baseUrl(), methods::GET, "/__standin/state").extract_json(true).get();
    std::vector<StreamedAnswer> streams;
    for (const auto& entry : json.at("streams").as_array()) {
        // Sizes are read as 64-bit numbers, so large streamed bodies are not narrowed to int.
        streams.push_back({entry.at("target").as_string(), entry.at("total").as_number().to_uint64(),
                           entry.at("sent").as_number().to_uint64(), entry.at("complete").as_bool()});
    }
    return streams;
}

std::string StandinOrchestrator::stateJson() const
{
    return control(baseUrl(), methods::GET, "/__standin/state").extract_string(true).get();
}

void StandinOrchestrator::addFidoUser(const std::string& email, const std::string& credentialIdBase64Url,
                                      const std::string& publicKeyPem, UserVerification uv)
{
    auto body = web::json::value::object();
    body["email"] = web::json::value::string(email);
    body["credential_id"] = web::json::value::string(credentialIdBase64Url);
    body["public_key_pem"] = web::json::value::string(publicKeyPem);
    // None maps to JSON null, False and True to the matching booleans.
    body["uv"] = uv == UserVerification::None ? web::json::value::null()
                                              : web::json::value::boolean(uv == UserVerification::True);
    control(baseUrl(), methods::POST, "/__standin/fido-users", &body);
}

std::string StandinOrchestrator::loginVerdict() const
{
    const auto json = control(baseUrl(), methods::GET, "/__standin/state").extract_json(true).get();
    const auto& login = json.at("last_login");
    // A null last_login means no login has been made yet.
    if (login.is_null()) {
        return "none";
    }
    const std::string verdict = login.at("verdict").as_string();
    // Any verdict other than "verified" gets its reason appended, e.g. verdict "refused" with
    // reason "signature" gives "refused: signature"; a non-verified record without a reason
    // throws.
    return verdict == "verified" ? verdict : verdict + ": " + login.at("reason").as_string();
}

}  // namespace vantorel::testing
