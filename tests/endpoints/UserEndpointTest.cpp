/*
 * Checks the user client against a scripted local server. Each operation must send the right
 * method, percent-encoded target, headers and JSON body, refuse bad input before anything is sent,
 * and turn answers into model objects or ApiExceptions. A table of RequestCase rows drives one
 * parameterised test, so covering a new operation means adding a row whose call lambda blocks on
 * get(). The other tests script error statuses, odd content types or loose JSON first, then run
 * the call and inspect the exception, the returned model or the requests the server recorded.
 */
#include "EndpointTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/none.hpp>
#include <cpprest/json.h>

#include "api/UserControllerApi.h"

namespace orchestrator::api::testing {
namespace {

// Sets three fields on the create request. The createUser row expects exactly these three keys in
// its JSON body, so a change here must be made there too.
std::shared_ptr<model::UserCreateRequest> newUser()
{
    auto request = std::make_shared<model::UserCreateRequest>();
    request->setEmail("ana.lee@example.org");
    request->setName("Ana Lee");
    request->setRoleId(2);
    return request;
}

// Sets only telephone and enabled. Both update rows expect a body with just these two keys, which
// shows that unset fields are left out of the JSON.
std::shared_ptr<model::UserUpdateRequest> telephoneChange()
{
    auto request = std::make_shared<model::UserUpdateRequest>();
    request->setTelephone("+372 5555 0101");
    request->setEnabled(false);
    return request;
}

// Each row holds a name, a call, a method, the path the server is scripted under, the expected
// request target and the expected JSON body. The scripted path never carries the query while the
// target does: listUsers(0, "email") is scripted at /api/v1/users but must be recorded as
// /api/v1/users?page=0&sort=email. boost::none drops a parameter, an empty sort still sends
// "sort=", a negative page goes out as is, and "name&page=9" is encoded so it cannot add a second
// page. An empty body string means no body at all.
std::vector<RequestCase> userRequestCases()
{
    return {
        {"createUser", [](const Client& c) { UserControllerApi(c).createUser(newUser()).get(); }, "POST",
         "/api/v1/users", "/api/v1/users", R"({"email":"ana.lee@example.org","name":"Ana Lee","roleId":2})"},
        {"createUserWithNoFieldSet",
         [](const Client& c) { UserControllerApi(c).createUser(std::make_shared<model::UserCreateRequest>()).get(); },
         "POST", "/api/v1/users", "/api/v1/users", "{}"},
        {"deleteUser", [](const Client& c) { UserControllerApi(c).deleteUser("u-0007").get(); }, "DELETE",
         "/api/v1/users/u-0007", "/api/v1/users/u-0007", ""},
        {"deleteUserWithSlashAndBlank", [](const Client& c) { UserControllerApi(c).deleteUser("a/b c").get(); },
         "DELETE", "/api/v1/users/a%2Fb%20c", "/api/v1/users/a%2Fb%20c", ""},
        {"downloadedDesktopApplication",
         [](const Client& c) { UserControllerApi(c).downloadedDesktopApplication().get(); }, "POST",
         "/api/v1/users/downloaded-desktop-application", "/api/v1/users/downloaded-desktop-application", ""},
        {"getUser", [](const Client& c) { UserControllerApi(c).getUser("u-0007").get(); }, "GET",
         "/api/v1/users/u-0007", "/api/v1/users/u-0007", ""},
        {"getUserWithSlashAndBlank", [](const Client& c) { UserControllerApi(c).getUser("a/b c").get(); }, "GET",
         "/api/v1/users/a%2Fb%20c", "/api/v1/users/a%2Fb%20c", ""},
        {"listUsersWithoutValues",
         [](const Client& c) { UserControllerApi(c).listUsers(boost::none, boost::none).get(); }, "GET",
         "/api/v1/users", "/api/v1/users", ""},
        {"listUsersWithPageAndSort",
         [](const Client& c) { UserControllerApi(c).listUsers(0, std::string("email")).get(); }, "GET", "/api/v1/users",
         "/api/v1/users?page=0&sort=email", ""},
        {"listUsersWithSortOnly",
         [](const Client& c) { UserControllerApi(c).listUsers(boost::none, std::string("email")).get(); }, "GET",
         "/api/v1/users", "/api/v1/users?sort=email", ""},
        {"listUsersWithNegativePageOnly",
         [](const Client& c) { UserControllerApi(c).listUsers(-1, boost::none).get(); }, "GET", "/api/v1/users",
         "/api/v1/users?page=-1", ""},
        {"listUsersWithEmptySort", [](const Client& c) { UserControllerApi(c).listUsers(12, std::string()).get(); },
         "GET", "/api/v1/users", "/api/v1/users?page=12&sort=", ""},
        {"listUsersSortIsOneQueryValue",
         [](const Client& c) { UserControllerApi(c).listUsers(1, std::string("name&page=9")).get(); }, "GET",
         "/api/v1/users", "/api/v1/users?page=1&sort=name%26page%3D9", ""},
        {"readInstructions", [](const Client& c) { UserControllerApi(c).readInstructions().get(); }, "POST",
         "/api/v1/users/read-instructions", "/api/v1/users/read-instructions", ""},
        {"updateUser", [](const Client& c) { UserControllerApi(c).updateUser("u-0007", telephoneChange()).get(); },
         "PUT", "/api/v1/users/u-0007", "/api/v1/users/u-0007", R"({"enabled":false,"telephone":"+372 5555 0101"})"},
        {"updateUserWithSlashAndQuestionMark",
         [](const Client& c) { UserControllerApi(c).updateUser("a/b?c", telephoneChange()).get(); }, "PUT",
         "/api/v1/users/a%2Fb%3Fc", "/api/v1/users/a%2Fb%3Fc", R"({"enabled":false,"telephone":"+372 5555 0101"})"},
    };
}

// EndpointTest supplies the client, the configuration and the server, and WithParamInterface hands
// one RequestCase to each instance.
class UserRequestTest : public EndpointTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(UserRequestTest, SendsMethodTargetHeadersAndBodyOfTheOperation)
{
    const RequestCase& testCase = GetParam();
    // A default Accept of text/plain is configured on purpose; the check below shows that each
    // operation's own Accept of application/json wins over it.
    configuration->setDefaultHeader("Accept", "text/plain");
    configuration->setApiKey("Authorization", "Bearer abc.def.ghi");
    // Every row is answered with 200 and "{}" under its bare path, whatever query the call adds.
    server.script(testCase.method, testCase.scriptedPath, {json(200, "{}")});

    testCase.call(client);

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, testCase.method);
    EXPECT_EQ(request.target, testCase.expectedTarget);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer abc.def.ghi");
    // Rows without a body must send neither content nor Content-Type. Rows with a body are
    // compared as parsed JSON, so key order does not matter: the update body may list enabled
    // before telephone or after it.
    if (testCase.expectedJsonBody.empty()) {
        EXPECT_EQ(request.body, "");
        EXPECT_FALSE(request.hasHeader("Content-Type"));
    } else {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(web::json::value::parse(request.body), web::json::value::parse(testCase.expectedJsonBody));
    }
}

// Each test is named after its row, so names must stay unique and use only letters, digits or
// underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(EveryUserOperation, UserRequestTest, ::testing::ValuesIn(userRequestCases()),
                         [](const ::testing::TestParamInfo<RequestCase>& testInfo) { return testInfo.param.name; });

// No get() follows these calls: a missing body is refused while the call is made, as a 400
// ApiException without content, and the server records nothing.
TEST_F(EndpointTest, MissingUserBodiesAreRefusedByTheCallBeforeAnythingIsSent)
{
    UserControllerApi endpoint(client);

    const ApiException create = apiExceptionOf([&] { endpoint.createUser(nullptr); });
    // The missing body is named even when the uid would be refused as well.
    const ApiException update = apiExceptionOf([&] { endpoint.updateUser("", nullptr); });

    EXPECT_EQ(create.error_code().value(), 400);
    EXPECT_STREQ(create.what(), "Missing required parameter 'resource' when calling UserControllerApi->createUser");
    EXPECT_FALSE(create.getContent());
    EXPECT_EQ(update.error_code().value(), 400);
    EXPECT_STREQ(update.what(), "Missing required parameter 'resource' when calling UserControllerApi->updateUser");
    EXPECT_TRUE(server.requests().empty());
}

// Pairs an operation name with a call that takes the uid, so one loop can feed the same bad uids
// to every operation that puts a uid in the path.
struct UnsafeUidCase {
    std::string operation;
    std::function<void(const Client&, const std::string&)> call;
};

TEST_F(EndpointTest, UidsThatNameNoSingleUserAreRefusedBeforeAnythingIsSent)
{
    // updateUser gets an empty but non-null body, so only the uid can be the reason it is refused.
    const UnsafeUidCase operations[] = {
        {"deleteUser", [](const Client& c, const std::string& uid) { UserControllerApi(c).deleteUser(uid); }},
        {"getUser", [](const Client& c, const std::string& uid) { UserControllerApi(c).getUser(uid); }},
        {"updateUser",
         [](const Client& c, const std::string& uid) {
             UserControllerApi(c).updateUser(uid, std::make_shared<model::UserUpdateRequest>());
         }},
    };
    for (const UnsafeUidCase& operation : operations) {
        // Empty, "." and ".." are refused with 400 because, as a path segment, they would address
        // the collection or its parent rather than one user. Each literal is copied into a
        // std::string so it can be joined into the trace text.
        for (const std::string uid : {"", ".", ".."}) {
            SCOPED_TRACE(operation.operation + " with uid \"" + uid + "\"");
            const ApiException exception = apiExceptionOf([&] { operation.call(client, uid); });
            EXPECT_EQ(exception.error_code().value(), 400);
            EXPECT_EQ(exception.what(),
                      "Invalid value for parameter 'uid' when calling UserControllerApi->" + operation.operation);
        }
    }
    // Across both loops, none of the nine refused calls may reach the server.
    EXPECT_TRUE(server.requests().empty());
}

// Row of the failure table: the operation name, its call, and the method and bare path the 409
// answer is scripted under.
struct UserFailureCase {
    std::string name;
    std::function<void(const Client&)> call;
    std::string method;
    std::string path;
    std::string expectedMessage;
};

TEST_F(EndpointTest, FailedUserAnswersNameTheOperation)
{
    const UserFailureCase cases[] = {
        {"createUser", [](const Client& c) { UserControllerApi(c).createUser(newUser()).get(); }, "POST",
         "/api/v1/users", "error calling createUser: Conflict"},
        {"deleteUser", [](const Client& c) { UserControllerApi(c).deleteUser("u-1").get(); }, "DELETE",
         "/api/v1/users/u-1", "error calling deleteUser: Conflict"},
        {"downloadedDesktopApplication",
         [](const Client& c) { UserControllerApi(c).downloadedDesktopApplication().get(); }, "POST",
         "/api/v1/users/downloaded-desktop-application", "error calling downloadedDesktopApplication: Conflict"},
        {"getUser", [](const Client& c) { UserControllerApi(c).getUser("u-1").get(); }, "GET", "/api/v1/users/u-1",
         "error calling getUser: Conflict"},
        {"listUsers", [](const Client& c) { UserControllerApi(c).listUsers(0, std::string("email")).get(); }, "GET",
         "/api/v1/users", "error calling listUsers: Conflict"},
        {"readInstructions", [](const Client& c) { UserControllerApi(c).readInstructions().get(); }, "POST",
         "/api/v1/users/read-instructions", "error calling readInstructions: Conflict"},
        {"updateUser", [](const Client& c) { UserControllerApi(c).updateUser("u-1", telephoneChange()).get(); }, "PUT",
         "/api/v1/users/u-1", "error calling updateUser: Conflict"},
    };
    for (const UserFailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.reset();
        // The reason phrase set here ends the exception message, as in "error calling updateUser:
        // Conflict". The status becomes the error code, and the JSON body is kept as the
        // exception's content.
        ScriptedResponse conflict = json(409, R"({"message":"taken"})");
        conflict.reason = "Conflict";
        server.script(testCase.method, testCase.path, {conflict});

        const ApiException exception = apiExceptionOf([&] { testCase.call(client); });

        EXPECT_EQ(exception.error_code().value(), 409);
        EXPECT_EQ(exception.what(), testCase.expectedMessage);
        EXPECT_EQ(contentOf(exception), R"({"message":"taken"})");
    }
}

TEST_F(EndpointTest, DeleteUserAnsweredWithoutContentCompletesButNotWithText)
{
    // The two answers are served in order. The 204 with no body lets the first deleteUser
    // complete. The text/plain answer makes the second call fail with code 500, a message naming
    // the media type, and the text kept as content.
    ScriptedResponse noContent;
    noContent.status = 204;
    ScriptedResponse plainText;
    plainText.headers = {{"Content-Type", "text/plain"}};
    plainText.body = "deleted";
    server.script("DELETE", "/api/v1/users/u-1", {noContent, plainText});
    UserControllerApi endpoint(client);

    EXPECT_NO_THROW(endpoint.deleteUser("u-1").get());
    const ApiException exception = apiExceptionOf([&] { endpoint.deleteUser("u-1").get(); });

    EXPECT_EQ(exception.error_code().value(), 500);
    EXPECT_STREQ(exception.what(), "error calling deleteUser: unexpected response type: text/plain");
    EXPECT_EQ(contentOf(exception), "deleted");
}

TEST_F(EndpointTest, ReadInstructionsAnsweredInXmlIsAnUnexpectedResponseType)
{
    // XML is refused like any other non-JSON type: code 500 and a message that names the media
    // type.
    ScriptedResponse xml;
    xml.headers = {{"Content-Type", "application/xml"}};
    xml.body = "<user/>";
    server.script("POST", "/api/v1/users/read-instructions", {xml});

    const ApiException exception = apiExceptionOf([&] { UserControllerApi(client).readInstructions().get(); });

    EXPECT_EQ(exception.error_code().value(), 500);
    EXPECT_STREQ(exception.what(), "error calling readInstructions: unexpected response type: application/xml");
}

TEST_F(EndpointTest, UserPageKeepsTheUsersInOrderWithTheServersNumbers)
{
    // The list holds a proper user, a null and a user whose email is a number. All three keep
    // their order: the null becomes a user with no uid set, and the number leaves email marked as
    // set but empty while uid is still read.
    server.script("GET", "/api/v1/users",
                  {json(200, R"({"data":[{"email":"b@example.org","uid":"u-2"},null,{"email":5,"uid":"u-9"}],)"
                             R"("pageNumber":4,"pageSize":3})")});

    const auto page = UserControllerApi(client).listUsers(4, std::string("email")).get();

    ASSERT_EQ(page->getData().size(), 3u);
    EXPECT_EQ(page->getData()[0]->getEmail(), "b@example.org");
    EXPECT_FALSE(page->getData()[1]->uidIsSet());
    EXPECT_TRUE(page->getData()[2]->emailIsSet());
    EXPECT_EQ(page->getData()[2]->getEmail(), "");
    EXPECT_EQ(page->getData()[2]->getUid(), "u-9");
    EXPECT_EQ(page->getPageNumber(), 4);
    EXPECT_EQ(page->getPageSize(), 3);
}

TEST_F(EndpointTest, UserPageWithoutDataHasAnEmptyListAndPageZero)
{
    // With data null and pageNumber absent, the list comes back empty and pageNumber unset; its
    // getter then reports 0.
    server.script("GET", "/api/v1/users", {json(200, R"({"data":null,"pageSize":10})")});

    const auto page = UserControllerApi(client).listUsers(boost::none, boost::none).get();

    EXPECT_TRUE(page->getData().empty());
    EXPECT_FALSE(page->pageNumberIsSet());
    EXPECT_EQ(page->getPageNumber(), 0);
}

TEST_F(EndpointTest, UserRecordsOfTheThreeRecordOperationsAreConverted)
{
    // Each of the three operations that answer with one user record is scripted under its own
    // method and path. The nested role object must be converted into a non-null member.
    server.script("POST", "/api/v1/users/read-instructions",
                  {json(200, R"({"uid":"u-1","email":"demo@example.org","readInstructions":true})")});
    server.script("POST", "/api/v1/users/downloaded-desktop-application",
                  {json(200, R"({"uid":"u-1","downloadedDesktopApplication":true})")});
    server.script("GET", "/api/v1/users/u-1", {json(200, R"({"uid":"u-1","role":{"id":2,"slug":"user"}})")});
    UserControllerApi endpoint(client);

    const auto read = endpoint.readInstructions().get();
    const auto downloaded = endpoint.downloadedDesktopApplication().get();
    const auto user = endpoint.getUser("u-1").get();

    EXPECT_TRUE(read->isReadInstructions());
    EXPECT_EQ(read->getEmail(), "demo@example.org");
    EXPECT_TRUE(downloaded->isDownloadedDesktopApplication());
    ASSERT_TRUE(user->getRole());
    EXPECT_EQ(user->getUid(), "u-1");
}

}  // namespace
}  // namespace orchestrator::api::testing
