/*
 * Parameterised and single tests that drive the loader against the module at standinPath(),
 * shaping what that module reports through environment variables set before loading. They cover a
 * library version floor of 1.6 and the lookup of fifteen device entry points into gs_voktFunctions
 * in VOKT_SLOTS order. They also check that a library reporting another manufacturer loads with no
 * entry points. Each test reads the return code, the function-list pointer, gs_voktFunctions.count
 * and the error or message lines the fixture's log captured.
 */
#include "LoaderTest.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One row of the version table: the version string handed to the module and the code iLoadLib must
// return for it.
struct MakerVersionCase {
    const char* version;
    int expectedResult;
};

void PrintTo(const MakerVersionCase& testCase, std::ostream* out)
{
    *out << "library version " << testCase.version;
}

class MakerVersionTest : public LoaderTest, public ::testing::WithParamInterface<MakerVersionCase> {};

TEST_P(MakerVersionTest, MakersLibraryMustBeAtLeastOneSix)
{
    environment.set("VOKT_STANDIN_LIBRARY_VERSION", GetParam().version);

    EXPECT_EQ(load(standinPath()), GetParam().expectedResult);

    // A rejected load must leave both the list pointer and the entry-point count empty, and log
    // exactly the two error lines in that order.
    if (GetParam().expectedResult == VOKT_LOADED) {
        EXPECT_THAT(log.texts(wxLOG_Error), IsEmpty());
        EXPECT_NE(functionList, nullptr);
        EXPECT_EQ(gs_voktFunctions.count, 15);
    } else {
        EXPECT_THAT(log.texts(wxLOG_Error),
                    ElementsAre("Vokt library version too old.", "Library load failed 80000000"));
        EXPECT_EQ(functionList, nullptr);
        EXPECT_EQ(gs_voktFunctions.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, MakerVersionTest,
                         ::testing::Values(MakerVersionCase{"0.9", VOKT_REJECTED},
                                           MakerVersionCase{"1.0", VOKT_REJECTED},
                                           MakerVersionCase{"1.5", VOKT_REJECTED}, MakerVersionCase{"1.6", VOKT_LOADED},
                                           MakerVersionCase{"1.7", VOKT_LOADED}, MakerVersionCase{"2.0", VOKT_LOADED}),
                         [](const ::testing::TestParamInfo<MakerVersionCase>& caseInfo) {
                             // Builds the test name from the version, e.g. "1.6" becomes
                             // "Version_1_6", since gtest names may not hold a dot; only the first
                             // dot is replaced, and each version here has exactly one.
                             std::string name = std::string("Version_") + caseInfo.param.version;
                             name[name.find('.')] = '_';
                             return name;
                         });

struct EntryPointCase {
    const char* name;
    int slot;
};

void PrintTo(const EntryPointCase& testCase, std::ostream* out)
{
    *out << testCase.name << " (slot " << testCase.slot << ")";
}

class MissingEntryPointTest : public LoaderTest, public ::testing::WithParamInterface<EntryPointCase> {};

TEST_P(MissingEntryPointTest, MakersLibraryWithoutOneEntryPointIsRefusedWithItsSlot)
{
    // Asks the module, through its environment variable, to leave out the named entry point.
    environment.set("VOKT_STANDIN_DEVICE_FUNCTIONS", std::string("omit:") + GetParam().name);
    functionList = nullptr;

    // Loads straight into g_ptr rather than through load(), so the checks below can see that the
    // global itself stays null after the failure.
    EXPECT_EQ(iLoadLib(&module, &g_ptr, standinPath().c_str()), VOKT_ENTRY_POINT_MISSING);

    // The error names the slot index from the case, not the symbol name.
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("Function not found: " + std::to_string(GetParam().slot)));
    EXPECT_EQ(g_ptr, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(gs_voktFunctions.count, 0);
    // Walks every member pointer in VOKT_SLOTS, because a failed load must null each slot and not
    // merely reset the count.
    for (VoktEntryPoint VoktFunctions::*slot : VOKT_SLOTS)
        EXPECT_EQ(gs_voktFunctions.*slot, nullptr) << "no entry point may outlive the unloaded module";
}

// Slot numbers follow the record's slot order, not the order of lookup.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, MissingEntryPointTest,
    ::testing::Values(EntryPointCase{"u32GetTokenConfig", 0}, EntryPointCase{"u32SetMaxLoginFailCnt", 1},
                      EntryPointCase{"u32SetSessionTimeout", 2}, EntryPointCase{"u32SetPasswordLengths", 3},
                      EntryPointCase{"u32SetBitOptions", 4}, EntryPointCase{"u32FactoryReset", 5},
                      EntryPointCase{"u32BackupStorage", 6}, EntryPointCase{"u32RestoreStorage", 7},
                      EntryPointCase{"bReadLogEntries", 8}, EntryPointCase{"pOpenPort", 9},
                      EntryPointCase{"vClosePort", 10}, EntryPointCase{"bWrite", 11}, EntryPointCase{"bRead", 12},
                      EntryPointCase{"pListDevices", 13}, EntryPointCase{"vFreeDeviceList", 14}),
    [](const ::testing::TestParamInfo<EntryPointCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LoaderTest, MakersLibraryWithNoEntryPointsReportsTheFirstSlot)
{
    // With every entry point left out, the load stops at a single error, and that error names slot
    // 0.
    environment.set("VOKT_STANDIN_DEVICE_FUNCTIONS", "none");

    EXPECT_EQ(load(standinPath()), VOKT_ENTRY_POINT_MISSING);
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("Function not found: 0"));
}

struct NamedEntryPoint {
    const char* name;
    VoktEntryPoint VoktFunctions::*member;
    int slot;
};

TEST_F(LoaderTest, MakersLibraryKeepsAllFifteenEntryPointsInSlotOrder)
{
    const NamedEntryPoint slots[] = {{"u32GetTokenConfig", &VoktFunctions::u32GetTokenConfig, 0},
                                     {"u32SetMaxLoginFailCnt", &VoktFunctions::u32SetMaxLoginFailCnt, 1},
                                     {"u32SetSessionTimeout", &VoktFunctions::u32SetSessionTimeout, 2},
                                     {"u32SetPasswordLengths", &VoktFunctions::u32SetPasswordLengths, 3},
                                     {"u32SetBitOptions", &VoktFunctions::u32SetBitOptions, 4},
                                     {"u32FactoryReset", &VoktFunctions::u32FactoryReset, 5},
                                     {"u32BackupStorage", &VoktFunctions::u32BackupStorage, 6},
                                     {"u32RestoreStorage", &VoktFunctions::u32RestoreStorage, 7},
                                     {"bReadLogEntries", &VoktFunctions::bReadLogEntries, 8},
                                     {"pOpenPort", &VoktFunctions::pOpenPort, 9},
                                     {"vClosePort", &VoktFunctions::vClosePort, 10},
                                     {"bWrite", &VoktFunctions::bWrite, 11},
                                     {"bRead", &VoktFunctions::bRead, 12},
                                     {"pListDevices", &VoktFunctions::pListDevices, 13},
                                     {"vFreeDeviceList", &VoktFunctions::vFreeDeviceList, 14}};

    ASSERT_EQ(load(standinPath()), VOKT_LOADED);

    EXPECT_EQ(gs_voktFunctions.count, 15);
    // RTLD_NOLOAD only returns a handle if the library is already mapped, so this also shows
    // load() left it loaded; dlsym on it then gives the addresses the loader should have stored.
    void* loaded = dlopen(standinPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    for (const NamedEntryPoint& entry : slots) {
        void* exported = dlsym(loaded, entry.name);
        ASSERT_NE(exported, nullptr) << entry.name;
        // Each slot must hold exactly the address exported under that name, and VOKT_SLOTS at that
        // index must point to the same field.
        EXPECT_EQ(reinterpret_cast<void*>(gs_voktFunctions.*entry.member), exported) << entry.name;
        EXPECT_EQ(VOKT_SLOTS[entry.slot], entry.member) << entry.name;
    }
    // Balances the RTLD_NOLOAD open; the fixture's module handle still holds the library.
    dlclose(loaded);
    EXPECT_THAT(log.texts(wxLOG_Error), IsEmpty());
}

TEST_F(LoaderTest, AnotherMakersLibraryLoadsWithoutEntryPoints)
{
    // For any other manufacturer the device lookup is skipped, so even a module with no device
    // exports loads.
    environment.set("VOKT_STANDIN_MANUFACTURER", "SoftHSM");
    environment.set("VOKT_STANDIN_DEVICE_FUNCTIONS", "none");

    EXPECT_EQ(load(standinPath()), VOKT_LOADED);

    EXPECT_NE(functionList, nullptr);
    EXPECT_EQ(gs_voktFunctions.count, 0);
    EXPECT_THAT(log.texts(wxLOG_Error), IsEmpty());
    // The manufacturer field is 32 bytes padded with blanks and logged whole: "SoftHSM" is 7
    // characters, so 25 spaces follow it.
    EXPECT_THAT(log.texts(wxLOG_Message), ElementsAre("Loading module at " + standinPath(),
                                                      "Library manufacturer: SoftHSM" + std::string(32 - 7, ' ')));
}

TEST_F(LoaderTest, AnotherMakersOldLibraryIsUsedAsItIs)
{
    environment.set("VOKT_STANDIN_MANUFACTURER", "Another maker");
    // Version 1.0 is rejected for the maker's library; for another manufacturer the version is not
    // checked.
    environment.set("VOKT_STANDIN_LIBRARY_VERSION", "1.0");

    EXPECT_EQ(load(standinPath()), VOKT_LOADED);
    EXPECT_EQ(gs_voktFunctions.count, 0);
}

TEST_F(LoaderTest, PlainSoftHsmLoadsAsAnotherMakersLibrary)
{
    const std::string softHsm = "/usr/lib/softhsm/libsofthsm2.so";

    EXPECT_EQ(load(softHsm), VOKT_LOADED);

    EXPECT_NE(functionList, nullptr);
    EXPECT_EQ(gs_voktFunctions.count, 0);
    EXPECT_THAT(log.texts(wxLOG_Error), IsEmpty());
}

TEST_F(LoaderTest, ManufacturerTextEndsWithItsThirtyTwoBytes)
{
    // Exactly 32 characters, the whole field with no padding, so the logged text must end at the
    // last dot and be neither cut nor extended.
    const std::string fullField = "Another maker with a long name..";
    ASSERT_EQ(fullField.size(), 32u);
    environment.set("VOKT_STANDIN_MANUFACTURER", fullField);

    EXPECT_EQ(load(standinPath()), VOKT_LOADED);

    EXPECT_THAT(log.texts(wxLOG_Message),
                ElementsAre("Loading module at " + standinPath(), "Library manufacturer: " + fullField));
}

TEST_F(LoaderTest, MakersNameMayBeFollowedByMoreText)
{
    // The default manufacturer name followed by more text still counts as that maker, so the 1.6
    // floor applies and 1.5 is rejected.
    environment.set("VOKT_STANDIN_MANUFACTURER", "corvalinMarvex GmbH");
    environment.set("VOKT_STANDIN_LIBRARY_VERSION", "1.5");

    EXPECT_EQ(load(standinPath()), VOKT_REJECTED);
    EXPECT_THAT(log.texts(wxLOG_Error), ElementsAre("Vokt library version too old.", "Library load failed 80000000"));
}

}  // namespace
