#include "LoaderTest.h"
#include "ScopedCurrentDirectory.h"

#include <ResourcesDirectory.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using ::testing::ElementsAre;

namespace {

// The current directory holds a libvokt.so (a copy of the stand-in: a link there is refused)
// for the fallback to find.
class LibraryLocationTest : public LoaderTest {
protected:
    // The base LoaderTest, and with it the token directory, is built before this member and this
    // body, so both the directory change and the copy find the directory in place.
    LibraryLocationTest() { std::filesystem::copy_file(standinPath(), directoryLibrary()); }

    std::string directoryLibrary() const { return token.dir() + "/libvokt.so"; }

    ScopedCurrentDirectory currentDirectory{token.dir()};
};

TEST_F(LibraryLocationTest, MissingConfiguredLibraryFallsBackToTheCurrentDirectory)
{
    const std::string missing = token.dir() + "/elsewhere/libvokt.so";
    environment.set("VOKT_LIBRARY", missing);

    EXPECT_EQ(iLoadLib(&module), VOKT_LOADED);

    EXPECT_THAT(loadingMessages(),
                ElementsAre("Loading module at " + missing, "Loading module at " + directoryLibrary()));
    EXPECT_NE(g_ptr, nullptr);
    EXPECT_NE(module, nullptr);
    // The library found on the second attempt is fully loaded, with all 15 entry points.
    EXPECT_EQ(gs_voktFunctions.count, 15);
}

TEST_F(LibraryLocationTest, FallbackResultIsTheResultOfTheSecondAttempt)
{
    environment.set("VOKT_LIBRARY", token.dir() + "/elsewhere/libvokt.so");
    environment.set("VOKT_STANDIN_FUNCTION_LIST_VERSION", "3.0");

    EXPECT_EQ(iLoadLib(&module), VOKT_REJECTED);

    // Both attempts were made; the rejected result and the null g_ptr come from the second
    // attempt.
    EXPECT_EQ(loadingMessages().size(), 2u);
    EXPECT_EQ(g_ptr, nullptr);
}

TEST_F(LibraryLocationTest, ConfiguredLibraryIsUsedWhenPresent)
{
    environment.set("VOKT_LIBRARY", standinPath());

    EXPECT_EQ(iLoadLib(&module), VOKT_LOADED);

    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + standinPath()));
    EXPECT_NE(g_ptr, nullptr);
}

// A library that was found and refused must not be replaced by whatever file sits in the
// current directory.
TEST_F(LibraryLocationTest, RefusedLibraryIsNotRetriedFromTheCurrentDirectory)
{
    environment.set("VOKT_LIBRARY", standinPath());
    environment.set("VOKT_STANDIN_LIBRARY_VERSION", "1.5");

    EXPECT_EQ(iLoadLib(&module), VOKT_REJECTED);

    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + standinPath()));
    EXPECT_EQ(g_ptr, nullptr);
    EXPECT_EQ(module, nullptr);
}

TEST_F(LibraryLocationTest, UnloadableConfiguredFileIsNotRetriedFromTheCurrentDirectory)
{
    const std::string notALibrary = token.dir() + "/not-a-library.so";
    // The file exists but is not a shared object, so loading it fails instead of being treated as
    // absent.
    std::ofstream(notALibrary) << "not a shared object";
    environment.set("VOKT_LIBRARY", notALibrary);

    EXPECT_EQ(iLoadLib(&module), VOKT_NOT_LOADABLE);

    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + notALibrary));
}

// A relative path is refused, not searched for along the system's library path nor opened
// unchecked in the current directory; the current directory's library still loads, through the
// checks of the fallback.
TEST_F(LibraryLocationTest, RelativeConfiguredPathGivesWayToTheCheckedCurrentDirectory)
{
    environment.set("VOKT_LIBRARY", "libvokt.so");

    EXPECT_EQ(iLoadLib(&module), VOKT_LOADED);

    EXPECT_THAT(log.texts(wxLOG_Warning),
                ElementsAre("Module at libvokt.so skipped: VOKT_LIBRARY is not an absolute path."));
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + directoryLibrary()));
}

TEST_F(LibraryLocationTest, WithoutConfigurationTheResourcesDirectoryComesFirst)
{
    const std::string resourcesLibrary = vokt::resourcesDirectory() + "/libvokt.so";
    // The test depends on the resources directory holding no library, so the search moves on to
    // the current directory.
    ASSERT_FALSE(std::filesystem::exists(resourcesLibrary));

    EXPECT_EQ(iLoadLib(&module), VOKT_LOADED);

    EXPECT_THAT(loadingMessages(),
                ElementsAre("Loading module at " + resourcesLibrary, "Loading module at " + directoryLibrary()));
}

TEST_F(LoaderTest, NothingToLoadAnywhereIsNotLoadable)
{
    // This is plain LoaderTest, so no copy of the library sits in the token directory and the
    // fallback finds nothing either.
    ScopedCurrentDirectory emptyDirectory(token.dir());
    environment.set("VOKT_LIBRARY", token.dir() + "/missing.so");

    EXPECT_EQ(iLoadLib(&module), VOKT_NOT_LOADABLE);

    // The fallback attempt shows the current directory's library under its absolute path.
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + token.dir() + "/missing.so",
                                               "Loading module at " + token.dir() + "/libvokt.so"));
    EXPECT_EQ(g_ptr, nullptr);
}

}  // namespace
