/*
 * Checks the text a user gets when the scripted server answers an operation with an error status,
 * a page of the wrong media type or an unreadable body, and the one status that is read as a plain
 * result instead. Each test scripts answers on the fixture's server, calls the facade, and
 * compares the message that messageOf captures with the expected text.
 */
#include "FacadeTest.h"

#include <functional>

namespace {

// One table row: the road operation by name, the status and reason the server answers with, and
// the exact message the user must get.
struct ServiceErrorCase {
    std::string operation;
    int status;
    std::string reason;
    std::string expected;
};

}  // namespace

using ServiceErrorTest = FacadeTest;

TEST_F(ServiceErrorTest, FailedAnswersBecomeTheOperationsUserText)
{
    // Every row but one follows "API error: error calling <endpoint>: <reason> Error Code:
    // <status>"; AcceptForSigning answered 401 gives the authentication message instead.
    const ServiceErrorCase cases[] = {
        {"GetUpdateUrl", 500, "Internal Server Error",
         "API error: error calling updateUrl: Internal Server Error Error Code: 500"},
        {"GetUpdateUrl", 401, "Unauthorized", "API error: error calling updateUrl: Unauthorized Error Code: 401"},
        {"AcceptForSigning", 401, "Unauthorized", "Authentication with the server failed."},
        {"AcceptForSigning", 403, "Forbidden", "API error: error calling acceptSignature: Forbidden Error Code: 403"},
        {"AcceptForSigning", 404, "Not Found", "API error: error calling acceptSignature: Not Found Error Code: 404"},
        {"VerifyDocumentReadyForSigning", 401, "Unauthorized",
         "API error: error calling readyForSigning: Unauthorized Error Code: 401"},
        {"VerifyDocumentReadyForSigning", 500, "Internal Server Error",
         "API error: error calling readyForSigning: Internal Server Error Error Code: 500"},
        {"GetDocumentHash", 404, "Not Found",
         "API error: error calling downloadDocumentHash: Not Found Error Code: 404"},
        {"GetDocumentHash", 401, "Unauthorized",
         "API error: error calling downloadDocumentHash: Unauthorized Error Code: 401"},
        {"UploadDocumentSignature", 401, "Unauthorized",
         "API error: error calling uploadSignature: Unauthorized Error Code: 401"},
        {"UploadDocumentSignature", 422, "Unprocessable Entity",
         "API error: error calling uploadSignature: Unprocessable Entity Error Code: 422"},
    };

    for (const ServiceErrorCase& row : cases) {
        // Rows are matched to operations by name, so a row whose name matches no entry of
        // roadOperations() checks nothing.
        for (const RoadOperation& operation : roadOperations()) {
            if (operation.name != row.operation) {
                continue;
            }
            SCOPED_TRACE(row.operation + " " + std::to_string(row.status));
            // The server is reset for every row, so the single scripted failure is the answer this
            // call meets.
            server.reset();
            server.script(operation.method, operation.path, {failure(row.status, row.reason)});
            EXPECT_EQ(messageOf([&] { operation.call(api); }), row.expected);
        }
    }
}

TEST_F(ServiceErrorTest, ReadyQueryAnsweredNotFoundMeansNotReadyYet)
{
    // The first call meets 404 and must return false without throwing; the second meets an empty
    // JSON object and returns true. For this query 404 means not ready yet, unlike the 404 rows
    // above.
    server.script("GET", sessionPath("ready-for-signing"), {failure(404, "Not Found"), jsonAnswer("{}")});

    EXPECT_FALSE(api.VerifyDocumentReadyForSigning(TOKEN));
    EXPECT_TRUE(api.VerifyDocumentReadyForSigning(TOKEN));
}

TEST_F(ServiceErrorTest, AnswerOfTheWrongMediaTypeIsAnApiError)
{
    // Only headers and body are set here, yet the expected message names text/html and carries
    // Error Code 500.
    vantorel::testing::ScriptedResponse page;
    page.headers = {{"Content-Type", "text/html"}};
    page.body = "<html>maintenance</html>";
    server.script("POST", sessionPath("accept"), {page});

    EXPECT_EQ(messageOf([&] { api.AcceptForSigning(TOKEN); }),
              "API error: error calling acceptSignature: unexpected response type: text/html Error Code: 500");
}

TEST_F(ServiceErrorTest, UpdateQueryReplacesOtherFailuresWithAPlainException)
{
    server.script("GET", "/api/update", {jsonAnswer("this is not json")});

    // A body that is not JSON must end in a bare std::exception. A msg_exception fails the test,
    // and what() is compared with that of a default-constructed std::exception.
    try {
        api.GetUpdateUrl("vaduru", "1.4.1");
        ADD_FAILURE() << "no exception was raised";
    } catch (const msg_exception& error) {
        ADD_FAILURE() << "unexpected msg_exception: " << error.what();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), std::exception().what());
    }
}
