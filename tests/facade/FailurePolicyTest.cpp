// cpprest's U() macro would clash with GoogleTest's template parameters.
#define _TURN_OFF_PLATFORM_STRING

#include "FailurePolicy.h"

#include "CapturedLog.h"
#include "msg_exception.h"

#include "api/ApiException.h"

#include <cpprest/http_msg.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using orchestrator::api::ApiException;
using Connection = FailurePolicy::ConnectionText;

// Text that a Connection::Long policy puts before the http_exception's message; the expected texts
// below append the connection message to it.
const std::string LONG_PREFIX = "Connection error - ensure that your internet connection works: ";
// Shorter prefix used by Connection::Short policies, such as the hiding and logging policies
// below.
const std::string SHORT_PREFIX = "Connection error: ";

// What a policy made of one failure: "raised" with the msg_exception's text, "answered",
// "passed" (the failure itself, with its text) or "hidden" (a plain std::exception).
struct Outcome {
    std::string kind;
    std::string text;

    // Compares both kind and text, so an "answered" or "hidden" outcome matches only when its text
    // is empty as well.
    bool operator==(const Outcome& other) const { return kind == other.kind && text == other.text; }
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print Outcome values
// when an EXPECT_EQ fails.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.kind << " \"" << outcome.text << "\"";
}

// Classifies Handle's result. Returning normally means the policy answered the failure. The
// msg_exception handler is tried before the std::exception one. Anything that is not a
// std::exception, such as an int, leaves this function unclassified.
Outcome outcomeOf(const FailurePolicy& policy, const std::exception_ptr& failure)
{
    try {
        policy.Handle(failure);
        return {"answered", ""};
    } catch (const msg_exception& error) {
        return {"raised", error.what()};
    } catch (const std::exception& error) {
        // Only an object whose dynamic type is exactly std::exception counts as hidden; a
        // runtime_error or any other subclass is "passed" with its own what() text.
        if (typeid(error) == typeid(std::exception)) {
            return {"hidden", ""};
        }
        return {"passed", error.what()};
    }
}

// Wraps a failed service answer as an exception_ptr, because Handle takes the failure in that
// form.
std::exception_ptr answer(int status, const std::string& message)
{
    return std::make_exception_ptr(ApiException(status, message));
}

std::exception_ptr connection(const std::string& message)
{
    // A cpprest http_exception stands for a failed connection rather than a failed answer.
    return std::make_exception_ptr(web::http::http_exception(message));
}

struct PolicyCase {
    std::string name;
    // A factory rather than a policy, so each row builds its own fresh policy from the chained
    // calls.
    std::function<FailurePolicy()> policy;
    std::exception_ptr failure;
    Outcome expected;
};

TEST(FailurePolicy, EachRuleDecidesWhatTheCallerSees)
{
    const auto plain = [] { return FailurePolicy(Connection::Long); };
    const auto unauthorizedText = [] { return FailurePolicy(Connection::Long).RaiseForStatus(401, "Auth failed."); };
    const auto fixedWithException = [] {
        return FailurePolicy(Connection::Short).RaiseForEveryStatus("Unable.").RaiseForStatus(400, "Not found.");
    };
    const auto notYet = [] { return FailurePolicy(Connection::Long).AnswerForStatus(404); };
    const auto hiding = [] { return FailurePolicy(Connection::Short).HideOtherFailures(); };

    // Worked example for the first row: plain adds "API error: " before the message and " Error
    // Code: 500" after it. A status rule of its own replaces that text only for its status, as the
    // 401 and 403 rows show.
    const PolicyCase cases[] = {
        {"api error text",
         plain,
         answer(500, "error calling x: Internal Server Error"),
         {"raised", "API error: error calling x: Internal Server Error Error Code: 500"}},
        {"long connection text", plain, connection("Failed to connect"), {"raised", LONG_PREFIX + "Failed to connect"}},
        {"short connection text",
         hiding,
         connection("Failed to connect"),
         {"raised", SHORT_PREFIX + "Failed to connect"}},
        {"status with its own text",
         unauthorizedText,
         answer(401, "error calling x: Unauthorized"),
         {"raised", "Auth failed."}},
        {"other status keeps the api error text",
         unauthorizedText,
         answer(403, "error calling x: Forbidden"),
         {"raised", "API error: error calling x: Forbidden Error Code: 403"}},
        {"status rule before the every-status rule", fixedWithException, answer(400, "m"), {"raised", "Not found."}},
        {"every-status rule", fixedWithException, answer(404, "m"), {"raised", "Unable."}},
        {"status answered", notYet, answer(404, "m"), {"answered", ""}},
        {"other status still raised", notYet, answer(401, "m"), {"raised", "API error: m Error Code: 401"}},
        {"connection is never an answer", notYet, connection("down"), {"raised", LONG_PREFIX + "down"}},
        {"other failure passes",
         plain,
         std::make_exception_ptr(std::runtime_error("bad json")),
         {"passed", "bad json"}},
        {"other failure hidden", hiding, std::make_exception_ptr(std::runtime_error("bad json")), {"hidden", ""}},
        {"user text hidden as well", hiding, std::make_exception_ptr(msg_exception("x")), {"hidden", ""}},
    };
    for (const PolicyCase& row : cases) {
        // The loop has only one EXPECT, so the trace names the row in any failure message.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, outcomeOf(row.policy(), row.failure));
    }
}

TEST(FailurePolicy, FailuresOutsideTheStandardHierarchyPassUntouched)
{
    const FailurePolicy policy = FailurePolicy(Connection::Short).HideOtherFailures();
    // An int is outside std::exception, so even HideOtherFailures rethrows it unchanged.
    EXPECT_THROW(policy.Handle(std::make_exception_ptr(42)), int);
}

TEST(FailurePolicy, LogsTheFailureTextsVerbatimAtTheirLevels)
{
    // Failed answers are logged at Message level and connection failures at Warning level, while
    // the raised text stays the every-status text.
    const FailurePolicy policy = FailurePolicy(Connection::Short)
                                     .RaiseForEveryStatus("Unable to retrieve it.")
                                     .LogFailedAnswers(wxLOG_Message)
                                     .LogFailedConnections(wxLOG_Warning);
    CapturedLog log;

    // The printf-like "%s %d" checks that the message is logged as plain text and is not used as a
    // format string.
    EXPECT_EQ((Outcome{"raised", "Unable to retrieve it."}), outcomeOf(policy, answer(404, "100%s %d done")));
    EXPECT_EQ((Outcome{"raised", SHORT_PREFIX + "down %s"}), outcomeOf(policy, connection("down %s")));

    EXPECT_TRUE(log.contains(wxLOG_Message, "API error: 100%s %d done Error Code: 404"));
    EXPECT_TRUE(log.contains(wxLOG_Warning, SHORT_PREFIX + "down %s"));
    // Exactly one record for each of the two failures and nothing more.
    EXPECT_EQ(2u, log.records().size());
}

TEST(FailurePolicy, LogsNothingUnlessAsked)
{
    CapturedLog log;
    // A policy without any Log call writes no record for either kind of failure.
    outcomeOf(FailurePolicy(Connection::Long), answer(500, "m"));
    outcomeOf(FailurePolicy(Connection::Long), connection("down"));
    EXPECT_TRUE(log.records().empty());
}

TEST(FailurePolicy, KnowsWhetherItCanAnswer)
{
    // Raise rules alone, including the every-status rule, never make a policy answer; only
    // AnswerForStatus does.
    EXPECT_FALSE(FailurePolicy(Connection::Long).RaiseForStatus(401, "x").RaiseForEveryStatus("y").AnswersFailures());
    EXPECT_TRUE(FailurePolicy(Connection::Long).AnswerForStatus(404).AnswersFailures());
    // A later rule for the same status replaces the answer.
    EXPECT_FALSE(FailurePolicy(Connection::Long).AnswerForStatus(404).RaiseForStatus(404, "x").AnswersFailures());
}

}  // namespace
