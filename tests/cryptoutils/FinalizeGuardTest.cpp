/*
 * Checks when FinalizeGuard calls C_Finalize at the end of its scope. initialize finalises only if
 * its own C_Initialize succeeded, while initializeAlwaysFinalizing finalises in any case. When the
 * library was already initialised elsewhere, initialize reports CKR_CRYPTOKI_ALREADY_INITIALIZED
 * and leaves the library running.
 */
#include "FaultInjectingFunctionList.h"
#include "FinalizeGuard.h"
#include "TokenUnderTest.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using vantorel::testing::FaultInjectingFunctionList;

enum class Form { Initialize, AlwaysFinalizing };

struct BracketCase {
    const char* name;
    Form form;
    CK_RV injectedInitResult;  // CKR_OK: C_Initialize reaches the token
    CK_RV expectedInitResult;
    unsigned expectedFinalizeCalls;
};

void PrintTo(const BracketCase& bracketCase, std::ostream* out)
{
    *out << bracketCase.name;
}

class FinalizeGuardBracket : public ::testing::TestWithParam<BracketCase> {};

TEST_P(FinalizeGuardBracket, FinalisesOnlyWhereItsFormSays)
{
    const BracketCase& bracket = GetParam();
    TokenUnderTest token;
    token.loadOnly();
    FaultInjectingFunctionList faults;
    if (bracket.injectedInitResult != CKR_OK) {
        faults.failCall("C_Initialize", bracket.injectedInitResult);
    }
    {
        const FinalizeGuard library = bracket.form == Form::Initialize ? FinalizeGuard::initialize()
                                                                       : FinalizeGuard::initializeAlwaysFinalizing();
        EXPECT_EQ(library.initResult(), bracket.expectedInitResult);
        // No C_Finalize may happen while the guard is alive. The count is checked again after the
        // closing brace destroys the guard.
        EXPECT_EQ(faults.calls("C_Finalize"), 0u);
    }
    EXPECT_EQ(faults.calls("C_Initialize"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), bracket.expectedFinalizeCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FinalizeGuardBracket,
    ::testing::Values(BracketCase{"InitializeSucceeds", Form::Initialize, CKR_OK, CKR_OK, 1},
                      BracketCase{"InitializeFails", Form::Initialize, CKR_GENERAL_ERROR, CKR_GENERAL_ERROR, 0},
                      BracketCase{"AlwaysFinalizingSucceeds", Form::AlwaysFinalizing, CKR_OK, CKR_OK, 1},
                      BracketCase{"AlwaysFinalizingFails", Form::AlwaysFinalizing, CKR_GENERAL_ERROR, CKR_GENERAL_ERROR,
                                  1}),
    [](const ::testing::TestParamInfo<BracketCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FinalizeGuard, ALibraryInitialisedBySomeoneElseStaysInitialised)
{
    TokenUnderTest token;
    token.start();
    FaultInjectingFunctionList faults;
    {
        const FinalizeGuard library = FinalizeGuard::initialize();
        EXPECT_EQ(library.initResult(), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    }
    // The guard did not initialise the library, so it must not finalise it. C_GetInfo succeeding
    // afterwards shows the library is still initialised, since PKCS#11 refuses it after
    // C_Finalize.
    EXPECT_EQ(faults.calls("C_Finalize"), 0u);
    CK_INFO info{};
    EXPECT_EQ(g_ptr->C_GetInfo(&info), CKR_OK);
}

}  // namespace
