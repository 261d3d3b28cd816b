// cpprest's U() macro would clash with GoogleTest's template parameters.
#define _TURN_OFF_PLATFORM_STRING

#include "FacadeTest.h"

#include "api/ApiClient.h"
#include "api/UpdateControllerApi.h"

#include <memory>

using vantorel::testing::ScriptedResponse;

namespace {

ScriptedResponse withHeader(ScriptedResponse answer, const std::string& name, const std::string& value)
{
    answer.headers.emplace_back(name, value);
    return answer;
}

std::string portOf(const std::string& baseUrl)
{
    return baseUrl.substr(baseUrl.rfind(':') + 1);
}

}  // namespace

using CookieTest = FacadeTest;

TEST_F(CookieTest, SetCookieInCapitalsIsReplayedWholeOnEveryLaterRequest)
{
    server.script("GET", "/api/update", {withHeader(jsonAnswer("{}"), "SET-COOKIE", "a=1; Path=/"), jsonAnswer("{}")});

    api.GetUpdateUrl("vaduru", "1.4.1");
    api.AcceptForSigning(TOKEN);
    api.VerifyDocumentReadyForSigning(TOKEN);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    EXPECT_EQ(requests[1].header("Cookie"), "a=1; Path=/");
    // The answer to the accept carried no cookie: the recorded one stays in force.
    EXPECT_EQ(requests[2].header("Cookie"), "a=1; Path=/");
    EXPECT_EQ(api.cookie, "a=1; Path=/");
}

TEST_F(CookieTest, LaterCookieReplacesTheEarlierOne)
{
    server.script("POST", sessionPath("accept"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=first")});
    server.script("GET", sessionPath("ready-for-signing"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=second")});

    api.AcceptForSigning(TOKEN);
    api.VerifyDocumentReadyForSigning(TOKEN);
    api.GetDocumentHash(TOKEN);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].header("Cookie"), "s=first");
    EXPECT_EQ(requests[2].header("Cookie"), "s=second");
}

// Every operation records the cookie of a failed answer too, before its failure is converted.
TEST_F(CookieTest, CookieOfAnErrorAnswerIsSentWithTheNextRequest)
{
    const struct {
        int status;
        const char* reason;
    } failures[] = {{404, "Not Found"}, {401, "Unauthorized"}, {500, "Internal Server Error"}};

    for (const RoadOperation& operation : roadOperations()) {
        for (const auto& fault : failures) {
            const std::string value = "id=" + operation.name + "-" + std::to_string(fault.status);
            SCOPED_TRACE(value);
            server.reset();
            server.script(operation.method, operation.path,
                          {withHeader(failure(fault.status, fault.reason), "Set-Cookie", value)});

            const bool notReadyYet = operation.name == "VerifyDocumentReadyForSigning" && fault.status == 404;
            if (notReadyYet) {
                EXPECT_FALSE(api.VerifyDocumentReadyForSigning(TOKEN));
            } else {
                EXPECT_THROW(operation.call(api), msg_exception);
            }
            // The next request goes to a route that is not scripted to fail.
            if (operation.name == "GetUpdateUrl") {
                api.AcceptForSigning(TOKEN);
            } else {
                api.GetUpdateUrl("vaduru", "1.4.1");
            }

            const auto requests = server.requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].header("Cookie"), value);
        }
    }
}

TEST_F(CookieTest, CookieIsForgottenWhenTheServerChanges)
{
    server.script("POST", sessionPath("accept"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=from-first")});
    api.AcceptForSigning(TOKEN);
    vantorel::testing::StandinOrchestrator otherServer;

    api.SetBaseURL(otherServer.baseUrl());
    api.VerifyDocumentReadyForSigning(TOKEN);

    const auto requests = otherServer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_EQ(api.cookie, "");
}

TEST_F(CookieTest, AnotherHostNameOnTheSamePortIsAnotherServer)
{
    server.script("POST", sessionPath("accept"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=from-127")});
    api.AcceptForSigning(TOKEN);

    api.SetBaseURL("https://localhost:" + portOf(server.baseUrl()));
    api.VerifyDocumentReadyForSigning(TOKEN);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].hasHeader("Cookie"));
    EXPECT_FALSE(requests[1].hasHeader("Authorization"));
}

TEST_F(CookieTest, CookieStaysWhileTheOriginStaysTheSame)
{
    server.script("POST", sessionPath("accept"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=kept")});
    api.AcceptForSigning(TOKEN);

    for (const std::string& sameOrigin : {server.baseUrl(), server.baseUrl() + "/"}) {
        SCOPED_TRACE(sameOrigin);
        api.SetBaseURL(sameOrigin);
        api.VerifyDocumentReadyForSigning(TOKEN);
        EXPECT_EQ(server.requests().back().header("Cookie"), "s=kept");
    }
}

TEST_F(CookieTest, ServerThatLeftAndCameBackGetsNoStaleCookie)
{
    server.script("POST", sessionPath("accept"), {withHeader(jsonAnswer("{}"), "Set-Cookie", "s=old")});
    api.AcceptForSigning(TOKEN);

    const std::string original = server.baseUrl();
    api.SetBaseURL("https://orchestrator.elsewhere.example");
    api.SetBaseURL(original);
    api.VerifyDocumentReadyForSigning(TOKEN);

    EXPECT_FALSE(server.requests().back().hasHeader("Cookie"));
}

// A call still in flight when the facade goes away holds the client; its answer must find the
// cookie capture alive, not a destroyed facade.
TEST_F(CookieTest, CaptureOutlivesTheFacade)
{
    server.script("GET", "/api/update", {withHeader(jsonAnswer("{}"), "Set-Cookie", "late=1")});
    std::shared_ptr<const orchestrator::api::ApiClient> client;
    {
        VantorelApiHelper gone;
        gone.SetBaseURL(server.baseUrl());
        client = gone.client;
    }

    orchestrator::api::UpdateControllerApi(client).updateUrl("vaduru", "1.4.1").get();

    EXPECT_EQ("late=1", client->getConfiguration()->getDefaultHeaders().at("Cookie"));
}
