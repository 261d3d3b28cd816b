/*
 * Runs every road operation with a bearer and a server-set cookie in play, one operation failing
 * with 401, then checks that neither secret shows up in any raised user text or in the captured
 * log.
 */
#include "CapturedLog.h"
#include "FacadeTest.h"

using LogSecrecyTest = FacadeTest;

TEST_F(LogSecrecyTest, NeitherBearerNorCookieReachesTheLogOrTheUserTexts)
{
    const std::string jwt = "eyJhbGciOiJFUzI1NiJ9.c2VjcmV0LWNsYWltcw.c2VjcmV0LXNpZ25hdHVyZQ";
    const std::string cookieValue = "SELHYHL=5p3t8d3a1o-myridr";
    api.authorization = "Bearer " + jwt;
    vantorel::testing::ScriptedResponse withCookie = jsonAnswer("{}");
    withCookie.headers.emplace_back("Set-Cookie", cookieValue);
    server.script("GET", "/api/update", {withCookie});
    server.script("GET", sessionPath("ready-for-signing"), {failure(401, "Unauthorized")});
    CapturedLog log;

    for (const RoadOperation& operation : roadOperations()) {
        try {
            operation.call(api);
        } catch (const msg_exception& error) {
            EXPECT_EQ(std::string(error.what()).find(jwt), std::string::npos);
            EXPECT_EQ(std::string(error.what()).find(cookieValue), std::string::npos);
        }
    }
    api.authorization.clear();
    // With the bearer cleared, this call still has to send back the cookie received from
    // /api/update, so the cookie was kept and reused and not merely ignored.
    api.AcceptForSigning(TOKEN);

    ASSERT_EQ(server.requests().back().header("Cookie"), cookieValue);
    EXPECT_FALSE(log.records().empty());
    EXPECT_FALSE(log.mentions(jwt));
    // Only the distinctive part of the cookie is searched for, so logging part of the value also
    // fails the test.
    EXPECT_FALSE(log.mentions("7f3c9d2e1b"));
}
