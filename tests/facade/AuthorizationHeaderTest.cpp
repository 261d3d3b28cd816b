/*
 * Checks which headers the facade puts on each request: the bearer kept in api.authorization, the
 * fixed User-Agent and the JSON Accept. Tests run the roadOperations() sequence or single
 * operations against the scripted server and read back the recorded requests. Some change the
 * bearer or the base URL between calls to see when the change takes effect.
 */
#include "CapturedLog.h"
#include "FacadeTest.h"

using AuthorizationHeaderTest = FacadeTest;

TEST_F(AuthorizationHeaderTest, UpdateQueryGoesWithoutBearerAndEveryLaterCallCarriesItUnchanged)
{
    for (const RoadOperation& operation : roadOperations()) {
        operation.call(api);
    }
    api.GetUpdateUrl("vaduru", "1.4.1");

    const auto requests = server.requests();
    // The road yields five requests; the first is the update query, sent before any bearer
    // applies. The sixth request is the later update query.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].target, "/api/update?appId=vaduru&version=1.4.1");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    for (std::size_t index = 1; index < 5; ++index) {
        SCOPED_TRACE(requests[index].target);
        EXPECT_EQ(requests[index].header("Authorization"), BEARER);
    }
    // A later update query carries what the previous run left in the configuration.
    EXPECT_EQ(requests[5].header("Authorization"), BEARER);
}

TEST_F(AuthorizationHeaderTest, EveryRequestNamesTheClientAndAsksForJson)
{
    for (const RoadOperation& operation : roadOperations()) {
        operation.call(api);
    }

    for (const auto& request : server.requests()) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.header("User-Agent"), "Vantorel Enroller");
        EXPECT_EQ(request.header("Accept"), "application/json");
    }
}

TEST_F(AuthorizationHeaderTest, EmptyBearerWarnsOncePerOperationAndSendsNoHeader)
{
    // With the bearer cleared, each operation logs one warning and leaves the header out, so two
    // operations give exactly two warnings.
    api.authorization.clear();
    CapturedLog log;

    api.AcceptForSigning(TOKEN);
    api.VerifyDocumentReadyForSigning(TOKEN);

    EXPECT_EQ(log.count("Jwt is empty."), 2u);
    EXPECT_TRUE(log.contains(wxLOG_Warning, "Jwt is empty."));
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
}

TEST_F(AuthorizationHeaderTest, NewBearerValueIsUsedFromTheNextOperationOn)
{
    api.AcceptForSigning(TOKEN);
    // The new bearer is picked up by the next operation with no other call in between.
    api.authorization = "Bearer second.run.jwt";
    api.VerifyDocumentReadyForSigning(TOKEN);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), BEARER);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer second.run.jwt");
}

// The bearer belongs to the server that issued it: a new origin gets none, not even on the
// update query, which sends whatever the last authorised operation left in the configuration.
TEST_F(AuthorizationHeaderTest, BearerIsForgottenWhenTheServerChanges)
{
    api.AcceptForSigning(TOKEN);
    vantorel::testing::StandinOrchestrator otherServer;

    api.SetBaseURL(otherServer.baseUrl());
    api.GetUpdateUrl("vaduru", "1.4.1");
    api.VerifyDocumentReadyForSigning(TOKEN);

    const auto requests = otherServer.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        SCOPED_TRACE(request.target);
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
    EXPECT_EQ(api.authorization, "");
}

TEST_F(AuthorizationHeaderTest, BearerStaysWhileTheOriginStaysTheSame)
{
    api.AcceptForSigning(TOKEN);

    // A trailing slash on the same base URL keeps the origin, so the update query still carries
    // the bearer and api.authorization is kept.
    api.SetBaseURL(server.baseUrl() + "/");
    api.GetUpdateUrl("vaduru", "1.4.1");

    EXPECT_EQ(server.requests().back().header("Authorization"), BEARER);
    EXPECT_EQ(api.authorization, BEARER);
}
