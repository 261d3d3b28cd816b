#include "LoaderTest.h"
#include "ScopedCurrentDirectory.h"

#include <TrustedLocation.h>

#include <gmock/gmock.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
const std::string ENCLOSING_PLACEHOLDER = "{enclosing}";

void setMode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void giveAway(const fs::path& path)
{
    ASSERT_EQ(::lchown(path.c_str(), NOBODY, NOBODY), 0) << path;
}

std::size_t openDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The working directory "work" inside a directory of the test's own, "enclosing"; "work" holds
// libvokt.so, a working copy of the stand-in module. The configured library is missing, so the
// loader falls back to the working directory.
struct WorkingDirectory {
    fs::path enclosing;
    fs::path work;
    fs::path library;
};

class WorkingDirectoryTest : public LoaderTest {
protected:
    WorkingDirectoryTest()
    {
        fs::create_directories(paths.work);
        setMode(paths.enclosing, 0700);
        setMode(paths.work, 0700);
        fs::copy_file(standinPath(), paths.library);
        setMode(paths.library, 0755);
        environment.set("VOKT_LIBRARY", missingConfiguredLibrary());
    }

    std::string missingConfiguredLibrary() const { return token.dir() + "/elsewhere/libvokt.so"; }

    const fs::path enclosing = fs::path(token.dir()) / "enclosing";
    const WorkingDirectory paths{enclosing, enclosing / "work", enclosing / "work" / "libvokt.so"};
};

// The working directory as a case leaves it, in some state that someone else may have arranged.
struct WorkingDirectoryCase {
    const char* name;
    bool needsRoot;
    std::function<void(const WorkingDirectory&)> arrange;
    const char* reason;  // null: the library is loaded; ENCLOSING_PLACEHOLDER stands for its path
};

void PrintTo(const WorkingDirectoryCase& c, std::ostream* os)
{
    *os << c.name;
}

const WorkingDirectoryCase CASES[] = {
    {"private_directory_own_file", false, [](const WorkingDirectory&) {}, nullptr},
    {"directory_writable_by_others", false, [](const WorkingDirectory& d) { setMode(d.work, 0777); },
     "the directory can be written by other users"},
    {"directory_writable_by_its_group", false, [](const WorkingDirectory& d) { setMode(d.work, 0775); },
     "the directory can be written by other users"},
    {"sticky_shared_directory_like_tmp", false, [](const WorkingDirectory& d) { setMode(d.work, 01777); },
     "the directory can be written by other users"},
    {"file_writable_by_others", false, [](const WorkingDirectory& d) { setMode(d.library, 0666); },
     "the file can be written by other users"},
    {"file_is_a_link_to_a_private_file", false,
     [](const WorkingDirectory& d) {
         fs::rename(d.library, d.enclosing / "module.so");
         fs::create_symlink(d.enclosing / "module.so", d.library);
     },
     "the file is a symbolic link"},
    {"file_is_not_a_regular_file", false,
     [](const WorkingDirectory& d) {
         fs::remove(d.library);
         fs::create_directory(d.library);
     },
     "the file is not a regular file"},
    {"enclosing_directory_writable_by_others", false, [](const WorkingDirectory& d) { setMode(d.enclosing, 0777); },
     "the enclosing directory {enclosing} can be written by other users"},
    {"enclosing_directory_writable_by_its_group", false, [](const WorkingDirectory& d) { setMode(d.enclosing, 0770); },
     "the enclosing directory {enclosing} can be written by other users"},
    // Nobody can rename or remove another's entry in a sticky directory.
    {"sticky_shared_enclosing_directory_like_tmp", false,
     [](const WorkingDirectory& d) { setMode(d.enclosing, 01777); }, nullptr},
    {"directory_of_another_user", true, [](const WorkingDirectory& d) { giveAway(d.work); },
     "the directory belongs to another user"},
    {"file_of_another_user", true, [](const WorkingDirectory& d) { giveAway(d.library); },
     "the file belongs to another user"},
    {"enclosing_directory_of_another_user", true, [](const WorkingDirectory& d) { giveAway(d.enclosing); },
     "the enclosing directory {enclosing} belongs to another user"},
};

std::string expectedReason(const WorkingDirectoryCase& c, const WorkingDirectory& d)
{
    std::string reason = c.reason;
    const std::size_t placeholder = reason.find(ENCLOSING_PLACEHOLDER);
    if (placeholder != std::string::npos)
        reason.replace(placeholder, ENCLOSING_PLACEHOLDER.size(), d.enclosing.string());
    return reason;
}

class WorkingDirectoryTrustTest : public WorkingDirectoryTest,
                                  public ::testing::WithParamInterface<WorkingDirectoryCase> {};

// A library planted in a working directory that others can write to or rename, or left there
// by another user, must not run inside the user's client; the log says why it was skipped.
TEST_P(WorkingDirectoryTrustTest, LibraryInTheWorkingDirectoryIsLoadedOnlyWhenNoOneElseCouldHavePutItThere)
{
    const WorkingDirectoryCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    c.arrange(paths);
    ScopedCurrentDirectory currentDirectory(paths.work);

    const int result = iLoadLib(&module);

    if (c.reason == nullptr) {
        EXPECT_EQ(result, VOKT_LOADED);
        EXPECT_NE(g_ptr, nullptr);
        EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + missingConfiguredLibrary(),
                                                   "Loading module at " + paths.library.string()));
        return;
    }
    EXPECT_EQ(result, VOKT_NOT_LOADABLE);
    EXPECT_EQ(g_ptr, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + missingConfiguredLibrary()));
    EXPECT_THAT(log.texts(wxLOG_Warning),
                Contains("Module at " + paths.library.string() + " skipped: " + expectedReason(c, paths) + "."));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkingDirectoryTrustTest, ::testing::ValuesIn(CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class RelativeConfiguredPathTest : public WorkingDirectoryTest, public ::testing::WithParamInterface<const char*> {};

// A relative "VOKT_LIBRARY" names a file in whatever directory the client was started from:
// it must not open a way around the checks of the working-directory fallback.
TEST_P(RelativeConfiguredPathTest, PlantedLibraryInASharedWorkingDirectoryIsNotLoaded)
{
    const std::string relativePath = GetParam();
    fs::create_directory(paths.work / "planted");
    fs::copy_file(standinPath(), paths.work / "planted" / "libvokt.so");
    setMode(paths.work, 0777);
    environment.set("VOKT_LIBRARY", relativePath);
    ScopedCurrentDirectory currentDirectory(paths.work);

    EXPECT_EQ(iLoadLib(&module), VOKT_NOT_LOADABLE);

    EXPECT_EQ(g_ptr, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(loadingMessages(), ElementsAre());
    EXPECT_THAT(
        log.texts(wxLOG_Warning),
        ElementsAre("Module at " + relativePath + " skipped: VOKT_LIBRARY is not an absolute path.",
                    "Module at " + paths.library.string() + " skipped: the directory can be written by other users."));
}

INSTANTIATE_TEST_SUITE_P(Paths, RelativeConfiguredPathTest,
                         ::testing::Values("libvokt.so", "./libvokt.so", "planted/libvokt.so"));

// What runs is the file that was checked: the module comes from the descriptor the checks were
// made on, not from a path that someone could point elsewhere in between; that descriptor is
// closed once the module is loaded.
TEST_F(WorkingDirectoryTest, LibraryIsLoadedThroughTheDescriptorThatWasChecked)
{
    ScopedCurrentDirectory currentDirectory(paths.work);
    const std::size_t descriptorsBefore = openDescriptorCount();

    ASSERT_EQ(iLoadLib(&module), VOKT_LOADED);

    link_map* loaded = nullptr;
    ASSERT_EQ(::dlinfo(module, RTLD_DI_LINKMAP, &loaded), 0) << ::dlerror();
    EXPECT_THAT(loaded->l_name, StartsWith("/proc/self/fd/"));
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Swapping the directory for another after the check, as a user who can rename a parent of it
// would, does not change what the descriptor holds.
TEST_F(WorkingDirectoryTest, DescriptorKeepsTheCheckedFileWhenTheDirectoryIsSwappedAfterwards)
{
    const vokt::TrustedFile checked = vokt::openTrusted(paths.work.string(), "libvokt.so");
    ASSERT_TRUE(checked.reason.empty()) << checked.reason;
    ASSERT_TRUE(checked.descriptor);

    const fs::path moved = paths.enclosing / "checked";
    fs::rename(paths.work, moved);
    fs::create_directory(paths.work);
    fs::copy_file(NO_FUNCTION_LIST_MODULE_PATH, paths.library);

    struct stat held {};
    struct stat original {};
    struct stat planted {};
    ASSERT_EQ(::fstat(checked.descriptor.get(), &held), 0);
    ASSERT_EQ(::stat((moved / "libvokt.so").c_str(), &original), 0);
    ASSERT_EQ(::stat(paths.library.c_str(), &planted), 0);
    EXPECT_TRUE(sameFile(held, original));
    EXPECT_FALSE(sameFile(held, planted));
}

}  // namespace
