#include "LoaderTest.h"
#include "ScopedCurrentDirectory.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

void setMode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void giveAway(const fs::path& path)
{
    ASSERT_EQ(::lchown(path.c_str(), NOBODY, NOBODY), 0) << path;
}

// The working directory "work" as a case leaves it: it holds libvokt.so, a working copy of
// the stand-in module, in some state that someone else may have arranged.
struct WorkingDirectoryCase {
    const char* name;
    bool needsRoot;
    std::function<void(const fs::path& work, const fs::path& library)> arrange;
    const char* reason;  // null: the library is loaded
};

void PrintTo(const WorkingDirectoryCase& c, std::ostream* os)
{
    *os << c.name;
}

const WorkingDirectoryCase CASES[] = {
    {"private_directory_own_file", false, [](const fs::path&, const fs::path&) {}, nullptr},
    {"directory_writable_by_others", false,
     [](const fs::path& work, const fs::path&) { setMode(work, 0777); },
     "the directory can be written by other users"},
    {"directory_writable_by_its_group", false,
     [](const fs::path& work, const fs::path&) { setMode(work, 0775); },
     "the directory can be written by other users"},
    {"sticky_shared_directory_like_tmp", false,
     [](const fs::path& work, const fs::path&) { setMode(work, 01777); },
     "the directory can be written by other users"},
    {"file_writable_by_others", false,
     [](const fs::path&, const fs::path& library) { setMode(library, 0666); },
     "the file can be written by other users"},
    {"link_into_a_shared_directory", false,
     [](const fs::path& work, const fs::path& library) {
         const fs::path shared = work / "shared";
         fs::create_directory(shared);
         setMode(shared, 0777);
         fs::rename(library, shared / "module.so");
         fs::create_symlink(shared / "module.so", library);
     },
     "the link's target directory can be written by other users"},
    {"directory_of_another_user", true,
     [](const fs::path& work, const fs::path&) { giveAway(work); },
     "the directory belongs to another user"},
    {"file_of_another_user", true,
     [](const fs::path&, const fs::path& library) { giveAway(library); },
     "the file belongs to another user"},
};

class WorkingDirectoryTrustTest : public LoaderTest,
                                  public ::testing::WithParamInterface<WorkingDirectoryCase> {
protected:
    WorkingDirectoryTrustTest()
    {
        fs::create_directory(work());
        setMode(work(), 0700);
        fs::copy_file(standinPath(), library());
        setMode(library(), 0755);
    }

    fs::path work() const { return fs::path(token.dir()) / "work"; }
    fs::path library() const { return work() / "libvokt.so"; }

    std::string missingConfiguredLibrary() const { return token.dir() + "/elsewhere/libvokt.so"; }
};

// A library planted in a working directory that others can write to, or left there by
// another user, must not run inside the user's client; the log says why it was skipped.
TEST_P(WorkingDirectoryTrustTest, LibraryInTheWorkingDirectoryIsLoadedOnlyWhenNoOneElseCouldHavePutItThere)
{
    const WorkingDirectoryCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    c.arrange(work(), library());
    environment.set("VOKT_LIBRARY", missingConfiguredLibrary());
    ScopedCurrentDirectory currentDirectory(work());

    const int result = iLoadLib(&module);

    if (c.reason == nullptr) {
        EXPECT_EQ(result, VOKT_LOADED);
        EXPECT_NE(g_ptr, nullptr);
        EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + missingConfiguredLibrary(),
                                                   "Loading module at " + library().string()));
        return;
    }
    EXPECT_EQ(result, VOKT_NOT_LOADABLE);
    EXPECT_EQ(g_ptr, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_THAT(loadingMessages(), ElementsAre("Loading module at " + missingConfiguredLibrary()));
    EXPECT_THAT(log.texts(wxLOG_Warning),
                Contains("Module at " + library().string() + " skipped: " + c.reason + "."));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkingDirectoryTrustTest, ::testing::ValuesIn(CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
