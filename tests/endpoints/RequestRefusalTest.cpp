/*
 * Checks that endpoint calls refuse bad arguments by throwing an ApiException with code 400 before
 * anything is sent. One parameterized suite gives each operation that takes a body a null body and
 * expects the "Missing required parameter" message, no content, no recorded request and nothing in
 * seenAnswers(). A second suite crosses five operations that take a token with the tokens "", "."
 * and "..", and expects the "Invalid value for parameter 'token'" message and no recorded request.
 * apiExceptionOf from the shared fixture catches the exception each call throws.
 */
#include "EndpointTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "api/LoginControllerApi.h"
#include "api/SignatureSessionControllerApi.h"

namespace orchestrator::api::testing {
namespace {

// One null-body refusal: name becomes the test name suffix, and expectedMessage is compared with
// what() exactly.
struct NullBodyCase {
    std::string name;
    std::function<void(const Client&)> call;  // does not wait: the refusal must come from the call itself
    std::string expectedMessage;
};

// Without this overload gtest would print the struct's raw bytes, since its std::function member
// cannot be printed.
void PrintTo(const NullBodyCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class NullBodyTest : public EndpointTest, public ::testing::WithParamInterface<NullBodyCase> {};

// The call is not followed by .get(), so the exception has to be thrown by the call itself and
// cannot be carried by a returned task.
TEST_P(NullBodyTest, ThrowsCode400FromTheCallAndSendsNothing)
{
    const ApiException exception = apiExceptionOf([&] { GetParam().call(client); });

    EXPECT_EQ(exception.error_code().value(), 400);
    EXPECT_EQ(exception.what(), GetParam().expectedMessage);
    // No content means no answer body was attached, because no answer ever existed.
    EXPECT_FALSE(exception.getContent());
    EXPECT_TRUE(server.requests().empty());
    // The response handler saw nothing either, which confirms the refusal happened before any
    // exchange.
    EXPECT_TRUE(seenAnswers().empty());
}

// The uploadSignatureWithUnsafeToken case passes the refused token ".." together with a null body
// and still expects the body message, so the null-body check runs before the token check.
INSTANTIATE_TEST_SUITE_P(
    EveryBodyOperation, NullBodyTest,
    ::testing::Values(
        NullBodyCase{"login", [](const Client& c) { LoginControllerApi(c).login(nullptr); },
                     "Missing required parameter 'request' when calling LoginControllerApi->login"},
        NullBodyCase{"uploadSignature",
                     [](const Client& c) { SignatureSessionControllerApi(c).uploadSignature("abc", nullptr); },
                     "Missing required parameter 'signature' when calling "
                     "SignatureSessionControllerApi->uploadSignature"},
        NullBodyCase{"uploadSignatureWithUnsafeToken",
                     [](const Client& c) { SignatureSessionControllerApi(c).uploadSignature("..", nullptr); },
                     "Missing required parameter 'signature' when calling "
                     "SignatureSessionControllerApi->uploadSignature"},
        NullBodyCase{"createSignatureSession",
                     [](const Client& c) { SignatureSessionControllerApi(c).createSignatureSession(nullptr); },
                     "Missing required parameter 'resource' when calling "
                     "SignatureSessionControllerApi->createSignatureSession"}),
    [](const ::testing::TestParamInfo<NullBodyCase>& caseInfo) { return caseInfo.param.name; });

// An operation that takes a token. Its name is used both in the test name and as the operation
// name that must end the expected message.
struct TokenOperation {
    std::string name;
    std::function<void(const Client&, const std::string&)> call;
};

struct UnsafeTokenCase {
    TokenOperation operation;
    std::string tokenName;
    std::string token;
};

void PrintTo(const UnsafeTokenCase& testCase, std::ostream* out)
{
    *out << testCase.operation.name << " with token \"" << testCase.token << "\"";
}

// Builds the cross product operation by operation: 5 operations times 3 tokens gives 15 cases, for
// example acceptSignature with "", ".", ".." first.
std::vector<UnsafeTokenCase> unsafeTokenCases()
{
    const std::vector<TokenOperation> operations = {
        {"acceptSignature",
         [](const Client& c, const std::string& t) { SignatureSessionControllerApi(c).acceptSignature(t); }},
        {"readyForSigning",
         [](const Client& c, const std::string& t) { SignatureSessionControllerApi(c).readyForSigning(t); }},
        {"downloadDocumentHash",
         [](const Client& c, const std::string& t) { SignatureSessionControllerApi(c).downloadDocumentHash(t); }},
        {"uploadSignature",
         [](const Client& c, const std::string& t) {
             // A non-null but empty resource keeps the null-body refusal, which is checked first,
             // from hiding the token refusal.
             SignatureSessionControllerApi(c).uploadSignature(t, std::make_shared<model::BinaryResource>());
         }},
        {"findSignatureSession",
         [](const Client& c, const std::string& t) { SignatureSessionControllerApi(c).findSignatureSession(t); }},
    };
    // tokenName is given separately because "" and "." cannot form a gtest name.
    const std::vector<std::pair<std::string, std::string>> tokens = {{"Empty", ""}, {"Dot", "."}, {"DotDot", ".."}};
    std::vector<UnsafeTokenCase> cases;
    for (const TokenOperation& operation : operations) {
        for (const auto& [tokenName, token] : tokens) {
            cases.push_back({operation, tokenName, token});
        }
    }
    return cases;
}

class UnsafeTokenTest : public EndpointTest, public ::testing::WithParamInterface<UnsafeTokenCase> {};

TEST_P(UnsafeTokenTest, IsRefusedWithCode400BeforeAnythingIsSent)
{
    const UnsafeTokenCase& testCase = GetParam();

    const ApiException exception = apiExceptionOf([&] { testCase.operation.call(client, testCase.token); });

    EXPECT_EQ(exception.error_code().value(), 400);
    // The message ends in the operation name, so each TokenOperation name has to match the
    // controller method name exactly.
    EXPECT_EQ(exception.what(), "Invalid value for parameter 'token' when calling SignatureSessionControllerApi->" +
                                    testCase.operation.name);
    EXPECT_FALSE(exception.getContent());
    EXPECT_TRUE(server.requests().empty());
}

// Test names join operation and token name, for example readyForSigningDotDot.
INSTANTIATE_TEST_SUITE_P(EveryTokenOperation, UnsafeTokenTest, ::testing::ValuesIn(unsafeTokenCases()),
                         [](const ::testing::TestParamInfo<UnsafeTokenCase>& caseInfo) {
                             return caseInfo.param.operation.name + caseInfo.param.tokenName;
                         });

}  // namespace
}  // namespace orchestrator::api::testing
