#include "LoaderTest.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct FunctionListVersionCase {
    const char* version;
    int expectedResult;
    std::vector<std::string> expectedWarnings;
    std::vector<std::string> expectedErrors;
};

// When a case fails, gtest prints this text instead of the raw bytes of the struct.
void PrintTo(const FunctionListVersionCase& testCase, std::ostream* out)
{
    *out << "function list version " << testCase.version;
}

class FunctionListVersionTest : public LoaderTest, public ::testing::WithParamInterface<FunctionListVersionCase> {};

TEST_P(FunctionListVersionTest, AcceptsOnlyVersionTwoAndWarnsBeforeTwoForty)
{
    const FunctionListVersionCase& testCase = GetParam();
    environment.set("VOKT_STANDIN_FUNCTION_LIST_VERSION", testCase.version);

    EXPECT_EQ(load(standinPath()), testCase.expectedResult);

    EXPECT_EQ(log.texts(wxLOG_Warning), testCase.expectedWarnings);
    EXPECT_EQ(log.texts(wxLOG_Error), testCase.expectedErrors);
    EXPECT_EQ(functionList != nullptr, testCase.expectedResult == VOKT_LOADED);
    // A loaded case always records 15 entry points, and a rejection leaves the count at zero.
    EXPECT_EQ(gs_voktFunctions.count, testCase.expectedResult == VOKT_LOADED ? 15 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FunctionListVersionTest,
    ::testing::Values(FunctionListVersionCase{"2.20", VOKT_LOADED, {"PKCS#11 version is old: 20"}, {}},
                      FunctionListVersionCase{"2.39", VOKT_LOADED, {"PKCS#11 version is old: 39"}, {}},
                      FunctionListVersionCase{"2.40", VOKT_LOADED, {}, {}},
                      FunctionListVersionCase{"2.41", VOKT_LOADED, {}, {}},
                      FunctionListVersionCase{"3.0", VOKT_REJECTED, {}, {"PKCS#11 version is not supported."}},
                      FunctionListVersionCase{"1.40", VOKT_REJECTED, {}, {"PKCS#11 version is not supported."}}),
    [](const ::testing::TestParamInfo<FunctionListVersionCase>& caseInfo) {
        std::string name = std::string("Version_") + caseInfo.param.version;
        // gtest parameter names allow only letters, digits and underscores, so the single dot is
        // replaced: "2.20" becomes "Version_2_20".
        name[name.find('.')] = '_';
        return name;
    });

TEST_F(LoaderTest, RejectedVersionIsNeitherInitialisedNorListed)
{
    environment.set("VOKT_STANDIN_FUNCTION_LIST_VERSION", "3.0");
    // Cleared first so the check below sees only what iLoadLib itself left in the list.
    functionList = nullptr;

    ASSERT_EQ(iLoadLib(&module, &functionList, standinPath().c_str()), VOKT_REJECTED);

    EXPECT_EQ(functionList, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(log.texts(wxLOG_Warning), IsEmpty());
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + standinPath()));
}

}  // namespace
