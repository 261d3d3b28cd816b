/*
 * Tests GetUserUUID's paged search of the user listing. It requests pages by number, sorted by
 * email, and compares each entry's email byte for byte with the address. It stops on a match, on
 * an empty page, on a repeated or over-cap page number, or on a failed request. The page helper
 * builds listing bodies, and requestedTargets turns the server's log into "METHOD target" strings
 * so a test can check exactly which pages were asked for. Some tests also check, through
 * CapturedLog, that the error text reached the log.
 */
#include "CapturedLog.h"
#include "FacadeTest.h"

#include <string>
#include <vector>

namespace {

// Answers are scripted on this bare path, while the recorded targets carry the page and sort
// query.
const std::string USERS_PATH = "/api/v1/users";

// Builds one listing entry with the email inserted raw, so a test can pass a different letter case
// or a trailing space; enabled is always true.
std::string userJson(const std::string& email, const std::string& uid)
{
    return R"({"email":")" + email + R"(","uid":")" + uid + R"(","enabled":true})";
}

}  // namespace

class UserLookupTest : public FacadeTest {
protected:
    // One page of the listing; a negative number leaves "pageNumber" out.
    static vantorel::testing::ScriptedResponse page(int number, const std::vector<std::string>& users)
    {
        std::string data;
        for (const std::string& user : users) {
            data += (data.empty() ? "" : ",") + user;
        }
        // Entries are joined with commas and every body ends with pageSize 10. For example,
        // page(2, {a}) gives {"data":[a],"pageNumber":2,"pageSize":10}.
        std::string body = R"({"data":[)" + data + "]";
        if (number >= 0) {
            body += R"(,"pageNumber":)" + std::to_string(number);
        }
        return jsonAnswer(body + R"(,"pageSize":10})");
    }

    // Lists every request the server recorded, in the order sent, as method and target joined by
    // one space.
    std::vector<std::string> requestedTargets() const
    {
        std::vector<std::string> targets;
        for (const auto& request : server.requests()) {
            targets.push_back(request.method + " " + request.target);
        }
        return targets;
    }
};

TEST_F(UserLookupTest, EmptyFirstPageEndsTheSearchAfterOneRequest)
{
    server.script("GET", USERS_PATH, {page(0, {})});

    // An empty page 0 ends the search at once with an empty uid, and that one request carries the
    // fixture's bearer header.
    EXPECT_EQ(api.GetUserUUID("ana.lee@example.org"), "");

    EXPECT_EQ(requestedTargets(), std::vector<std::string>{"GET /api/v1/users?page=0&sort=email"});
    EXPECT_EQ(server.requests().front().header("Authorization"), BEARER);
}

TEST_F(UserLookupTest, FindsTheFirstByteExactMatchOnALaterPage)
{
    // Page 0 differs only by letter case, page 1 by a trailing space or a missing email, and page
    // 2 holds two exact matches. The first one, u-6, wins, and page 3 is never requested.
    server.script("GET", USERS_PATH,
                  {page(0, {userJson("ANA.LEE@example.org", "u-1"), userJson("bo@example.org", "u-2")}),
                   page(1, {userJson("ana.lee@example.org ", "u-3"), R"({"uid":"u-4"})"}),
                   page(2, {userJson("carl@example.org", "u-5"), userJson("ana.lee@example.org", "u-6"),
                            userJson("ana.lee@example.org", "u-7")}),
                   page(3, {})});

    EXPECT_EQ(api.GetUserUUID("ana.lee@example.org"), "u-6");

    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{"GET /api/v1/users?page=0&sort=email", "GET /api/v1/users?page=1&sort=email",
                                        "GET /api/v1/users?page=2&sort=email"}));
}

TEST_F(UserLookupTest, NextPageNumberComesFromTheAnswer)
{
    // The answer claims page 4, so the next request is page 5 rather than page 1: the next number
    // is the answered number plus one.
    server.script("GET", USERS_PATH, {page(4, {userJson("bo@example.org", "u-2")}), page(5, {})});

    EXPECT_EQ(api.GetUserUUID("ana.lee@example.org"), "");

    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{"GET /api/v1/users?page=0&sort=email", "GET /api/v1/users?page=5&sort=email"}));
}

TEST_F(UserLookupTest, ServerThatRepeatsAPageCannotHoldTheSearch)
{
    // The last scripted answer stays: every later page claims to be page 0 again.
    server.script("GET", USERS_PATH, {page(0, {userJson("bo@example.org", "u-2")})});
    CapturedLog log;

    // Every answer claims page 0, so the second request meets a repeat. The search stops after two
    // requests with this message, which is also logged at message level.
    const std::string message = messageOf([&] { api.GetUserUUID("ana.lee@example.org"); });

    EXPECT_EQ(message, "The user list from the server repeats page 0; the search was stopped.");
    EXPECT_TRUE(log.contains(wxLOG_Message, message));
    EXPECT_EQ(server.requests().size(), 2u);
}

// A page without "pageNumber" reads as page 0: the search asks for page 1 next, and a second
// page without a number repeats page 0.
TEST_F(UserLookupTest, PageWithoutNumberReadsAsPageZero)
{
    struct Row {
        const char* name;
        std::vector<vantorel::testing::ScriptedResponse> answers;
        std::string uid;
        std::string message;  // empty: the search ends without an error
    };
    // In the third row the second page states 1 and the third states 2, so numbering goes on. In
    // the fourth row a second unnumbered page reads as 0 again and stops the search.
    const Row rows[] = {
        {"found on the next page",
         {page(-1, {userJson("bo@example.org", "u-2")}), page(-1, {userJson("ana.lee@example.org", "u-3")})},
         "u-3",
         ""},
        {"empty next page", {page(-1, {userJson("bo@example.org", "u-2")}), page(-1, {})}, "", ""},
        {"numbered next page",
         {page(-1, {userJson("bo@example.org", "u-2")}), page(1, {userJson("cy@example.org", "u-3")}), page(2, {})},
         "",
         ""},
        {"next page without a number again",
         {page(-1, {userJson("bo@example.org", "u-2")}), page(-1, {userJson("cy@example.org", "u-3")})},
         "",
         "The user list from the server repeats page 0; the search was stopped."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.reset();
        server.script("GET", USERS_PATH, row.answers);

        if (row.message.empty()) {
            std::string uid;
            EXPECT_NO_THROW(uid = api.GetUserUUID("ana.lee@example.org"));
            EXPECT_EQ(uid, row.uid);
        } else {
            EXPECT_EQ(messageOf([&] { api.GetUserUUID("ana.lee@example.org"); }), row.message);
        }

        // Each scripted answer is requested once, at pages 0, 1, 2 and so on; three answers give
        // page=0, page=1 and page=2.
        std::vector<std::string> expected;
        for (std::size_t index = 0; index < row.answers.size(); ++index) {
            expected.push_back("GET /api/v1/users?page=" + std::to_string(index) + "&sort=email");
        }
        EXPECT_EQ(requestedTargets(), expected);
    }
}

TEST_F(UserLookupTest, PageAtTheCapEndsTheSearch)
{
    struct Row {
        int number;
        std::string message;
    };
    // Both 999 and the int32 maximum end the search after the first request with the cap message,
    // so no page 1000 and no number past the int32 maximum is asked for.
    const Row rows[] = {
        {999, "The user list from the server is longer than 1000 pages; the search was stopped."},
        {2147483647, "The user list from the server is longer than 1000 pages; the search was stopped."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        server.reset();
        server.script("GET", USERS_PATH, {page(row.number, {userJson("bo@example.org", "u-2")}), page(0, {})});

        EXPECT_EQ(messageOf([&] { api.GetUserUUID("ana.lee@example.org"); }), row.message);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(UserLookupTest, FailedListingIsAnErrorNotAnUnknownUser)
{
    struct Row {
        int status;
        std::string reason;
    };
    // The second request fails after a first page without a match. This must come out as the
    // listUsers API error, also logged, rather than as an empty uid that would mean no such user.
    for (const Row& row : {Row{500, "Internal Server Error"}, Row{401, "Unauthorized"}}) {
        SCOPED_TRACE(row.status);
        server.reset();
        server.script("GET", USERS_PATH,
                      {page(0, {userJson("bo@example.org", "u-2")}), failure(row.status, row.reason)});
        CapturedLog log;

        const std::string message = messageOf([&] { api.GetUserUUID("ana.lee@example.org"); });

        const std::string expected =
            "API error: error calling listUsers: " + row.reason + " Error Code: " + std::to_string(row.status);
        EXPECT_EQ(message, expected);
        EXPECT_TRUE(log.contains(wxLOG_Message, expected));
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

TEST_F(UserLookupTest, EmptyAddressFindsNobodyNotAUserWithoutAddress)
{
    // An entry without email and one with an empty email must not match an empty address, so the
    // result is empty.
    server.script("GET", USERS_PATH, {page(0, {R"({"uid":"u-4"})", userJson("", "u-5")}), page(1, {})});

    EXPECT_EQ(api.GetUserUUID(""), "");
}

TEST_F(UserLookupTest, EmptyBearerWarnsOnceForTheWholeSearch)
{
    // With the bearer cleared, all three page requests still go out, but "Jwt is empty." is logged
    // only once for the whole search.
    api.authorization.clear();
    server.script(
        "GET", USERS_PATH,
        {page(0, {userJson("bo@example.org", "u-2")}), page(1, {userJson("cy@example.org", "u-3")}), page(2, {})});
    CapturedLog log;

    EXPECT_EQ(api.GetUserUUID("ana.lee@example.org"), "");

    EXPECT_EQ(log.count("Jwt is empty."), 1u);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(UserLookupTest, PagesThroughTheStandinsUsersAndKeepsLetterCase)
{
    // Uses the server's default listing, not a script. The first lookup must page past page 0;
    // after the reset, the second lookup returns empty after requesting pages 0 through 3.
    const std::string found = api.GetUserUUID("katrin.nomm@harbour-logistics.example");
    const std::size_t requestsToFind = server.requests().size();
    server.reset();
    const std::string differentCase = api.GetUserUUID("pille.kuusk@harbour-logistics.example");

    EXPECT_EQ(found, "u-0023");
    EXPECT_GT(requestsToFind, 1u);
    EXPECT_EQ(differentCase, "");
    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{"GET /api/v1/users?page=0&sort=email", "GET /api/v1/users?page=1&sort=email",
                                        "GET /api/v1/users?page=2&sort=email", "GET /api/v1/users?page=3&sort=email"}));
}
