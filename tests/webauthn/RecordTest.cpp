/*
 * Checks the webauthn wrapper's record calls without reaching an authenticator. It covers the
 * quoted version string, what init leaves in an assertion or credential record, and how free
 * handles null, repeated and freed records. It also checks the order in which add-id, get and make
 * check their inputs. Most tests build records through AssertionRequest and CredentialRequest,
 * which init them and fill the required fields, and then break one input at a time. The rule
 * throughout is that argument errors win over a wrong record version, which is reported only once
 * every argument is present.
 */
#include "WebauthnTest.h"

#include <cstring>

namespace {

// Used as a four-byte credential id wherever a test needs an id that the id checks accept.
std::uint8_t s_idBytes[4] = {1, 2, 3, 4};
// Three 64-byte areas that give output buffers non-null storage, so only the one field a case
// nulls makes the call an argument error.
std::uint8_t s_storage[3][64];

}  // namespace

TEST(RecordTest, VersionIsTheQuotedText)
{
    EXPECT_STREQ(webauthn_version(), "\"0.2\"");
    // The length 5 counts the two quote characters around the three characters of 0.2.
    EXPECT_EQ(std::strlen(webauthn_version()), 5u);
}

TEST(RecordTest, InitClearsTheRecordAndMakesItsLibraryObject)
{
    webauthn_assert assertion;
    // Filling the record with non-zero bytes first means every field checked below must have been
    // written by init.
    std::memset(&assertion, 0x7F, sizeof assertion);
    ASSERT_EQ(webauthn_assert_init(&assertion), WEBAUTHN_OK);
    EXPECT_EQ(assertion.version, 1);
    EXPECT_EQ(assertion.rp_id, nullptr);
    EXPECT_EQ(assertion.client_data, nullptr);
    // Init sets a default timeout of 60000 ms, one minute, rather than zero.
    EXPECT_EQ(assertion.timeout_ms, 60000);
    EXPECT_EQ(assertion.pin, nullptr);
    EXPECT_EQ(assertion.up, 0);
    EXPECT_EQ(assertion.uv, 0);
    // The handle is the only field init leaves non-null, and free is expected to release it.
    EXPECT_NE(assertion.handle, nullptr);
    EXPECT_EQ(webauthn_assert_free(&assertion), WEBAUTHN_OK);

    webauthn_credential credential;
    std::memset(&credential, 0x7F, sizeof credential);
    // The credential record is checked the same way and has more user and relying-party fields
    // left null.
    ASSERT_EQ(webauthn_credential_init(&credential), WEBAUTHN_OK);
    EXPECT_EQ(credential.version, 1);
    EXPECT_EQ(credential.rp_id, nullptr);
    EXPECT_EQ(credential.rp_name, nullptr);
    EXPECT_EQ(credential.client_data, nullptr);
    EXPECT_EQ(credential.user_id_len, 0u);
    EXPECT_EQ(credential.user_id, nullptr);
    EXPECT_EQ(credential.timeout_ms, 60000);
    EXPECT_EQ(credential.pin, nullptr);
    EXPECT_EQ(credential.uv, 0);
    EXPECT_EQ(credential.rk, 0);
    EXPECT_EQ(credential.user_name, nullptr);
    EXPECT_EQ(credential.user_display_name, nullptr);
    EXPECT_EQ(credential.user_icon, nullptr);
    EXPECT_NE(credential.handle, nullptr);
    EXPECT_EQ(webauthn_credential_free(&credential), WEBAUTHN_OK);
}

TEST(RecordTest, NullRecordsAreArgumentErrors)
{
    // Init and free both report a null record as an argument error.
    EXPECT_EQ(webauthn_assert_init(nullptr), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_assert_free(nullptr), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_credential_init(nullptr), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_credential_free(nullptr), WEBAUTHN_ERR_ARG);
}

TEST(RecordTest, FreeingTwiceIsHarmlessAndAFreedRecordIsRefused)
{
    AssertionRequest assertion;
    // The request's constructor has already run init, so this first free releases a live handle
    // and leaves it null.
    ASSERT_EQ(webauthn_assert_free(&assertion.record), WEBAUTHN_OK);
    EXPECT_EQ(assertion.record.handle, nullptr);
    // A second free on the nulled handle still succeeds, so the request's destructor may free a
    // record the test has already freed.
    EXPECT_EQ(webauthn_assert_free(&assertion.record), WEBAUTHN_OK);
    const webauthn_buf id{sizeof s_idBytes, s_idBytes};
    // A record whose handle is null is refused like a null record, both when adding an id and when
    // getting.
    EXPECT_EQ(webauthn_assert_add_cred_id(&assertion.record, &id), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(assertion.get(), WEBAUTHN_ERR_ARG);

    CredentialRequest credential;
    ASSERT_EQ(webauthn_credential_free(&credential.record), WEBAUTHN_OK);
    EXPECT_EQ(webauthn_credential_free(&credential.record), WEBAUTHN_OK);
    // The credential side refuses a freed record the same way, for exclude and for make.
    EXPECT_EQ(webauthn_credential_exclude_cred_id(&credential.record, &id), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(credential.make(), WEBAUTHN_ERR_ARG);
}

TEST(RecordTest, IdsAreCheckedBeforeTheVersion)
{
    AssertionRequest assertion;
    CredentialRequest credential;
    // Version 2 is not the version init sets, so any call that gets past its argument checks
    // reports WEBAUTHN_ERR_VERSION.
    assertion.record.version = 2;
    credential.record.version = 2;
    const webauthn_buf empty{0, s_idBytes};
    const webauthn_buf noStorage{sizeof s_idBytes, nullptr};
    const webauthn_buf id{sizeof s_idBytes, s_idBytes};

    // Refused ids are an id of length zero, an id with no storage, and a null id.
    for (const webauthn_buf* refused : {&empty, &noStorage, static_cast<const webauthn_buf*>(nullptr)}) {
        EXPECT_EQ(webauthn_assert_add_cred_id(&assertion.record, refused), WEBAUTHN_ERR_ARG);
        EXPECT_EQ(webauthn_credential_exclude_cred_id(&credential.record, refused), WEBAUTHN_ERR_ARG);
    }
    EXPECT_EQ(webauthn_assert_add_cred_id(nullptr, &id), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_credential_exclude_cred_id(nullptr, &id), WEBAUTHN_ERR_ARG);
    // Only with both record and id present does the wrong version show.
    EXPECT_EQ(webauthn_assert_add_cred_id(&assertion.record, &id), WEBAUTHN_ERR_VERSION);
    EXPECT_EQ(webauthn_credential_exclude_cred_id(&credential.record, &id), WEBAUTHN_ERR_VERSION);

    assertion.record.version = 1;
    credential.record.version = 1;
    // Back at version 1 the same id is accepted, which shows that the refusals at version 2 came
    // from the version alone.
    EXPECT_EQ(webauthn_assert_add_cred_id(&assertion.record, &id), WEBAUTHN_OK);
    EXPECT_EQ(webauthn_credential_exclude_cred_id(&credential.record, &id), WEBAUTHN_OK);
}

// Each missing argument of webauthn_assert_get, one at a time, on a record whose version is
// also wrong: the argument error wins. With every argument present the version is reported.
TEST(RecordTest, AssertionArgumentsAreCheckedBeforeTheVersion)
{
    // Each case names the input it removes and a function that removes it, from the record or from
    // one of the three output buffers.
    struct Case {
        const char* missing;
        void (*breakIt)(webauthn_assert&, webauthn_buf (&)[3]);
    };
    const Case cases[] = {
        {"client_data", [](webauthn_assert& r, webauthn_buf(&)[3]) { r.client_data = nullptr; }},
        {"rp_id", [](webauthn_assert& r, webauthn_buf(&)[3]) { r.rp_id = nullptr; }},
        {"authenticator data storage", [](webauthn_assert&, webauthn_buf(&b)[3]) { b[0].ptr = nullptr; }},
        {"signature storage", [](webauthn_assert&, webauthn_buf(&b)[3]) { b[1].ptr = nullptr; }},
        {"credential id storage", [](webauthn_assert&, webauthn_buf(&b)[3]) { b[2].ptr = nullptr; }},
    };
    for (const Case& testCase : cases) {
        AssertionRequest request;
        request.record.version = 2;
        // Fresh buffers each turn, so only the field this case nulls is missing.
        webauthn_buf buffers[3] = {{64, s_storage[0]}, {64, s_storage[1]}, {64, s_storage[2]}};
        testCase.breakIt(request.record, buffers);
        EXPECT_EQ(webauthn_assert_get(&request.record, &buffers[0], &buffers[1], &buffers[2]), WEBAUTHN_ERR_ARG)
            << testCase.missing;
    }
    AssertionRequest request;
    request.record.version = 2;
    webauthn_buf buffers[3] = {{64, s_storage[0]}, {64, s_storage[1]}, {64, s_storage[2]}};
    // Null buffer pointers, as well as buffers with null storage, are argument errors, and so is a
    // null record.
    EXPECT_EQ(webauthn_assert_get(&request.record, &buffers[0], &buffers[1], nullptr), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_assert_get(&request.record, &buffers[0], nullptr, &buffers[2]), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_assert_get(&request.record, nullptr, &buffers[1], &buffers[2]), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_assert_get(nullptr, &buffers[0], &buffers[1], &buffers[2]), WEBAUTHN_ERR_ARG);
    // With every argument present, version 2 is reported, which shows the cases above failed on
    // their arguments.
    EXPECT_EQ(webauthn_assert_get(&request.record, &buffers[0], &buffers[1], &buffers[2]), WEBAUTHN_ERR_VERSION);
}

TEST(RecordTest, CredentialArgumentsAreCheckedBeforeTheVersion)
{
    // This mirrors the assertion cases, but make also needs rp_name and user_id and takes two
    // output buffers, for the credential id and the attestation.
    struct Case {
        const char* missing;
        void (*breakIt)(webauthn_credential&, webauthn_buf (&)[2]);
    };
    const Case cases[] = {
        {"client_data", [](webauthn_credential& r, webauthn_buf(&)[2]) { r.client_data = nullptr; }},
        {"rp_id", [](webauthn_credential& r, webauthn_buf(&)[2]) { r.rp_id = nullptr; }},
        {"rp_name", [](webauthn_credential& r, webauthn_buf(&)[2]) { r.rp_name = nullptr; }},
        {"user_id", [](webauthn_credential& r, webauthn_buf(&)[2]) { r.user_id = nullptr; }},
        {"credential id storage", [](webauthn_credential&, webauthn_buf(&b)[2]) { b[0].ptr = nullptr; }},
        {"attestation storage", [](webauthn_credential&, webauthn_buf(&b)[2]) { b[1].ptr = nullptr; }},
    };
    for (const Case& testCase : cases) {
        CredentialRequest request;
        request.record.version = 2;
        webauthn_buf buffers[2] = {{64, s_storage[0]}, {64, s_storage[1]}};
        testCase.breakIt(request.record, buffers);
        EXPECT_EQ(webauthn_credential_make(&request.record, &buffers[0], &buffers[1]), WEBAUTHN_ERR_ARG)
            << testCase.missing;
    }
    CredentialRequest request;
    request.record.version = 2;
    webauthn_buf buffers[2] = {{64, s_storage[0]}, {64, s_storage[1]}};
    EXPECT_EQ(webauthn_credential_make(&request.record, nullptr, &buffers[1]), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_credential_make(&request.record, &buffers[0], nullptr), WEBAUTHN_ERR_ARG);
    EXPECT_EQ(webauthn_credential_make(nullptr, &buffers[0], &buffers[1]), WEBAUTHN_ERR_ARG);
    // With both buffers and all required fields present, only the wrong version remains to report.
    EXPECT_EQ(webauthn_credential_make(&request.record, &buffers[0], &buffers[1]), WEBAUTHN_ERR_VERSION);
}
