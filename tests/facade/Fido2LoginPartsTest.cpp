/*
 * Tests the helpers behind a FIDO2 login: trimming the origin the server sends, building the
 * client-data JSON text, and deciding whether a relying-party id and origin belong to the server
 * URL. Each test calls the fido2 functions directly with literal inputs, with no server or
 * authenticator involved.
 */
#include "Fido2ClientData.h"
#include "RelyingPartyCheck.h"

#include <gtest/gtest.h>

TEST(Fido2LoginPartsTest, OriginTextLosesOneTrailingSlash)
{
    // At most one trailing slash is removed: "//" keeps one slash, text without a slash is
    // unchanged, and empty text stays empty.
    EXPECT_EQ(fido2::OriginText("https://orchestrator.vantorel.com/"), "https://orchestrator.vantorel.com");
    EXPECT_EQ(fido2::OriginText("https://orchestrator.vantorel.com//"), "https://orchestrator.vantorel.com/");
    EXPECT_EQ(fido2::OriginText("https://orchestrator.vantorel.com"), "https://orchestrator.vantorel.com");
    EXPECT_EQ(fido2::OriginText(""), "");
}

TEST(Fido2LoginPartsTest, ClientDataIsTheOneLineTextWithTheValuesInBetween)
{
    // The values go into a fixed one-line template, with members in the order challenge, origin,
    // type, and a space inside each brace and after each colon and comma. Empty values still give
    // empty strings, and the type stays webauthn.get.
    EXPECT_EQ(fido2::ClientDataText("q0vKkQ-_", "https://orchestrator.vantorel.com"),
              "{ \"challenge\": \"q0vKkQ-_\", \"origin\": \"https://orchestrator.vantorel.com\", "
              "\"type\": \"webauthn.get\" }");
    EXPECT_EQ(fido2::ClientDataText("", ""), "{ \"challenge\": \"\", \"origin\": \"\", \"type\": \"webauthn.get\" }");
}

// A challenge from the server cannot close its string and add members of its own.
TEST(Fido2LoginPartsTest, ServerTextIsJsonEscaped)
{
    EXPECT_EQ(fido2::ClientDataText("x\", \"type\": \"webauthn.create", "o\\\n\x01"),
              "{ \"challenge\": \"x\\\", \\\"type\\\": \\\"webauthn.create\", \"origin\": \"o\\\\\\n\\u0001\", "
              "\"type\": \"webauthn.get\" }");
}

TEST(Fido2LoginPartsTest, RelyingPartyMustBelongToTheServer)
{
    // Each row gives the server URL, the relying-party id, the origin and the expected verdict.
    // Hosts compare case-insensitively, and the origin's port may differ from the server's. A
    // single trailing slash on the origin is accepted, but a path, a double slash, user info, a
    // query, a missing scheme or an http origin for an https server is refused. The rpId must be
    // the server host or a parent that is not a public suffix, and it must end on a label
    // boundary.
    const struct {
        const char* server;
        const char* rpId;
        const char* origin;
        bool accepted;
    } cases[] = {
        {"https://orchestrator.vantorel.com", "orchestrator.vantorel.com", "https://orchestrator.vantorel.com", true},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.vantorel.com", true},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://login.vantorel.com:8443", true},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://vantorel.com", true},
        {"https://Orchestrator.Vantorel.COM:8443/api", "VANTOREL.com", "https://Orchestrator.vantorel.com", true},
        {"https://127.0.0.1:4443", "127.0.0.1", "https://127.0.0.1:4443", true},
        {"http://127.0.0.1:8080", "127.0.0.1", "http://127.0.0.1:8080", true},
        {"https://orchestrator.vantorel.co.uk", "vantorel.co.uk", "https://orchestrator.vantorel.co.uk", true},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.vantorel.com/", true},
        // Another site altogether.
        {"https://orchestrator.vantorel.com", "accounts.example.org", "https://accounts.example.org", false},
        {"https://orchestrator.vantorel.com", "orchestrator.vantorel.com.evil.org", "https://orchestrator.vantorel.com",
         false},
        {"https://orchestrator.vantorel.com", "rchestrator.vantorel.com", "https://orchestrator.vantorel.com", false},
        // A public suffix is no relying party.
        {"https://orchestrator.vantorel.com", "com", "https://orchestrator.vantorel.com", false},
        {"https://orchestrator.vantorel.co.uk", "co.uk", "https://orchestrator.vantorel.co.uk", false},
        {"https://vantorel.github.io", "github.io", "https://vantorel.github.io", false},
        // A subdomain of the server is not the server's to name.
        {"https://vantorel.com", "login.vantorel.com", "https://login.vantorel.com", false},
        // IP addresses match only themselves.
        {"https://10.0.0.1", "0.0.1", "https://10.0.0.1", false},
        {"https://127.0.0.1:4443", "127.0.0.1", "https://127.0.0.2:4443", false},
        // The origin lies outside the relying party, or is no origin.
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.example.org", false},
        {"https://orchestrator.vantorel.com", "orchestrator.vantorel.com", "https://vantorel.com", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "http://orchestrator.vantorel.com", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.vantorel.com/login", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.vantorel.com//", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://user@orchestrator.vantorel.com", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "https://orchestrator.vantorel.com?a=b", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "orchestrator.vantorel.com", false},
        {"https://orchestrator.vantorel.com", "vantorel.com", "", false},
        {"https://orchestrator.vantorel.com", "", "https://orchestrator.vantorel.com", false},
        {"not a url", "vantorel.com", "https://orchestrator.vantorel.com", false},
    };
    for (const auto& testCase : cases) {
        // All three inputs are streamed so that a failing row can be found in the output.
        EXPECT_EQ(fido2::RelyingPartyBelongsToServer(testCase.server, testCase.rpId, testCase.origin),
                  testCase.accepted)
            << testCase.server << " / " << testCase.rpId << " / " << testCase.origin;
    }
}
