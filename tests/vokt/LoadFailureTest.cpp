#include "LoaderTest.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

CK_FUNCTION_LIST* untouchedMarker()
{
    // A zeroed static list whose address is neither null nor a module's list, so a test can tell
    // whether iLoadLib wrote to functionList.
    static CK_FUNCTION_LIST marker = {};
    return &marker;
}

void expectNoEntryPoints()
{
    EXPECT_EQ(gs_voktFunctions.count, 0);
    // VOKT_SLOTS holds pointers to members, so every entry-point slot of gs_voktFunctions is
    // checked without naming each one.
    for (VoktEntryPoint VoktFunctions::*slot : VOKT_SLOTS)
        EXPECT_EQ(gs_voktFunctions.*slot, nullptr);
}

TEST_F(LoaderTest, MissingFileLeavesTheListAsItWas)
{
    const std::string missing = token.dir() + "/no-such-library.so";
    functionList = untouchedMarker();

    EXPECT_EQ(iLoadLib(&module, &functionList, missing.c_str()), VOKT_NOT_LOADABLE);

    // A file that cannot be opened leaves the list untouched, whereas the next test expects a
    // library without C_GetFunctionList to reset it to null.
    EXPECT_EQ(functionList, untouchedMarker());
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + missing));
    expectNoEntryPoints();
}

TEST_F(LoaderTest, LibraryWithoutGetFunctionListIsNotLoadable)
{
    functionList = untouchedMarker();

    EXPECT_EQ(iLoadLib(&module, &functionList, NO_FUNCTION_LIST_MODULE_PATH), VOKT_NOT_LOADABLE);

    EXPECT_EQ(functionList, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(log.texts(wxLOG_Error), IsEmpty());
}

TEST_F(LoaderTest, FailingGetFunctionListIsReportedWithItsValue)
{
    environment.set("VOKT_STANDIN_FAIL", "C_GetFunctionList");

    EXPECT_EQ(load(standinPath()), VOKT_NOT_LOADABLE);

    EXPECT_EQ(functionList, nullptr);
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("C_GetFunctionList failed...error no = 0x6"));
    expectNoEntryPoints();
}

TEST_F(LoaderTest, FailingInitializeRejectsTheLibrary)
{
    environment.set("VOKT_STANDIN_FAIL", "C_Initialize");

    EXPECT_EQ(load(standinPath()), VOKT_REJECTED);

    EXPECT_EQ(functionList, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("C_Initialize failed 6"));
    expectNoEntryPoints();
}

TEST_F(LoaderTest, FailingGetInfoRejectsTheLibraryWithItsValue)
{
    environment.set("VOKT_STANDIN_FAIL", "C_GetInfo");

    EXPECT_EQ(load(standinPath()), VOKT_REJECTED);

    EXPECT_EQ(functionList, nullptr);
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("Library load failed 6"));
    expectNoEntryPoints();
}

TEST_F(LoaderTest, LibraryIsLeftUninitialisedAfterItsChecks)
{
    ASSERT_EQ(load(standinPath()), VOKT_LOADED);
    ASSERT_NE(module, nullptr);

    // C_Initialize succeeding again shows that the loader called C_Finalize after its checks,
    // since PKCS#11 reports an already initialised library otherwise.
    EXPECT_EQ(functionList->C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(functionList->C_Finalize(nullptr), static_cast<CK_RV>(CKR_OK));
}

TEST_F(LoaderTest, FailedCheckLeavesTheLibraryFinalised)
{
    environment.set("VOKT_STANDIN_LIBRARY_VERSION", "1.5");
    ASSERT_EQ(load(standinPath()), VOKT_REJECTED);
    environment.unset("VOKT_STANDIN_LIBRARY_VERSION");

    ASSERT_EQ(load(standinPath()), VOKT_LOADED);
    EXPECT_EQ(functionList->C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(functionList->C_Finalize(nullptr), static_cast<CK_RV>(CKR_OK));
}

}  // namespace
