/*
 * Asks a FIDO2 authenticator for an assertion through the webauthn library. An AssertionRecord
 * owns the request, and the allowed credential ids are decoded into it. The caller's strings are
 * wired in as raw pointers, and webauthn_assert_get is polled until a device answers or the time
 * runs out. Output lands in three WipedBuffer objects that OpenSSL wipes on every way out,
 * including when an exception is thrown.
 */
#include "Fido2Assertion.h"

#include "Utf8Text.h"
#include "msg_exception.h"

#include "webauthn.h"

#include <openssl/crypto.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

namespace fido2 {
namespace {

constexpr std::size_t BUFFER_SIZE = 512;
constexpr int ATTEMPTS_PER_SECOND = 10;
constexpr auto PAUSE_BETWEEN_ATTEMPTS = std::chrono::milliseconds(100);

// The assertion request record; freed on every way out once made.
class AssertionRecord {
public:
    AssertionRecord()
    {
        if (webauthn_assert_init(&m_record) != WEBAUTHN_OK) {
            throw msg_exception(ToUtf8(_("Failed to init fido authentication.")));
        }
    }
    ~AssertionRecord() { webauthn_assert_free(&m_record); }
    AssertionRecord(const AssertionRecord&) = delete;
    AssertionRecord& operator=(const AssertionRecord&) = delete;

    webauthn_assert* get() { return &m_record; }

private:
    webauthn_assert m_record{};
};

// One 512-byte buffer described by a webauthn_buf, wiped when it goes.
class WipedBuffer {
public:
    WipedBuffer() : m_buffer{BUFFER_SIZE, m_bytes.data()} {}
    ~WipedBuffer() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;

    webauthn_buf* get() { return &m_buffer; }
    // The decoder overwrites len with the decoded size, so each id starts again from the full 512
    // bytes.
    void resetLength() { m_buffer.len = BUFFER_SIZE; }
    // Only the first len bytes, the ones the library reported writing, are copied out.
    std::vector<unsigned char> bytes() const { return {m_buffer.ptr, m_buffer.ptr + m_buffer.len}; }

private:
    std::array<std::uint8_t, BUFFER_SIZE> m_bytes{};
    webauthn_buf m_buffer;
};

void AllowCredentials(webauthn_assert* record, const std::vector<std::string>& credentialIds)
{
    WipedBuffer scratch;
    for (const std::string& text : credentialIds) {
        scratch.resetLength();
        webauthn_buf* id = scratch.get();
        // The decoder refuses anything but canonical base64url, so no id is cut short and used.
        if (webauthn_base64_url_decode(text.data(), text.size(), id->ptr, &id->len) != 0) {
            throw msg_exception(ToUtf8(_("Failed to decode credential.")));
        }
        if (webauthn_assert_add_cred_id(record, id) != WEBAUTHN_OK) {
            throw msg_exception(ToUtf8(_("Failed to add credential.")));
        }
    }
    if (credentialIds.empty()) {
        wxLogWarning("Parameters has no credentials set.");
    }
}

int OptionOf(const std::optional<bool>& value)
{
    if (!value) {
        return 0;
    }
    // The code maps the three states to numbers: absent gives 0, false gives 1 and true gives 2.
    return *value ? 2 : 1;
}

}  // namespace

Assertion GetAssertion(const AssertionRequest& request, int timeoutSeconds)
{
    AssertionRecord record;
    AllowCredentials(record.get(), request.credentialIds);
    webauthn_assert* assertion = record.get();
    // These are raw pointers into the request's strings, so the request must outlive every call on
    // the record below.
    assertion->rp_id = request.rpId.c_str();
    assertion->uv = OptionOf(request.userVerification);
    assertion->client_data = request.clientData.c_str();

    WipedBuffer authenticatorData;
    WipedBuffer signature;
    WipedBuffer credentialId;
    // The number of attempts is timeoutSeconds times 10: a timeout of 5 gives 50 tries with 100 ms
    // between them. The do-while still makes one attempt when the timeout is 0 or negative.
    const long long limit = static_cast<long long>(timeoutSeconds) * ATTEMPTS_PER_SECOND;
    long long attempts = 0;
    int result = WEBAUTHN_ERR_NO_DEVICE;
    do {
        result = webauthn_assert_get(assertion, authenticatorData.get(), signature.get(), credentialId.get());
        // Only the absence of a device is retried; any other result, success or error, ends the
        // loop at once.
        if (result != WEBAUTHN_ERR_NO_DEVICE) {
            break;
        }
        std::this_thread::sleep_for(PAUSE_BETWEEN_ATTEMPTS);
        ++attempts;
    } while (attempts < limit);

    if (result != WEBAUTHN_OK) {
        wxLogError("webauthn_assert_get returned: %d", result);
        // A missing credential gets its own message for the user; every other error gets the
        // generic one.
        throw msg_exception(ToUtf8(result == WEBAUTHN_ERR_NO_CREDENTIALS
                                       ? _("The Tessik used to log-in is not registered on the server.")
                                       : _("Failed to get assertion.")));
    }
    return Assertion{authenticatorData.bytes(), signature.bytes(), credentialId.bytes()};
}

}  // namespace fido2
