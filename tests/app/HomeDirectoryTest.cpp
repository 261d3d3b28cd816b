// HOME as the client takes it at start: the toolkit finds the data directory and the settings
// from it each time, so a relative one would name other directories from other working
// directories.
#include "HomeDirectory.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Home()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::optional<std::string>(home) : std::nullopt;
}

// HOME as a case gives it, or unset; the environment brings the earlier value back.
void SetHome(ScopedEnvironment& environment, const std::optional<std::string>& home)
{
    if (home) {
        environment.set("HOME", *home);
    } else {
        environment.unset("HOME");
    }
}

TEST(HomeDirectory, RelativeHomeIsTakenFromTheWorkingDirectory)
{
    const std::string workingDirectory = std::filesystem::current_path().string();
    const struct {
        std::optional<std::string> home;
        std::optional<std::string> made;
    } cases[] = {
        {"h", workingDirectory + "/h"}, {"./h/../h2", workingDirectory + "/./h/../h2"},
        {"/home/user", "/home/user"},   {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        ScopedEnvironment environment;
        SetHome(environment, c.home);
        std::string error;
        EXPECT_TRUE(HomeDirectory::MakeAbsolute(error)) << error;
        EXPECT_EQ(c.made, Home());
    }
}

// The toolkit takes HOME only where it can convert it (without a locale: ASCII alone), and the
// home of the user that USER names otherwise: a start as root with HOME unset, empty or in other
// bytes used another user's data directory. Such a HOME becomes the user's own.
TEST(HomeDirectory, HomeThatTheToolkitCannotTakeBecomesTheUsersOwn)
{
    const std::string own = ::getpwuid(::geteuid())->pw_dir;
    const struct {
        std::optional<std::string> home;
        std::string taken;
    } cases[] = {
        {std::nullopt, own}, {"", own}, {"/home/caf\xC3\xA9", own}, {"/home/\xFF", own}, {"/home/plain", "/home/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        ScopedEnvironment environment;
        SetHome(environment, c.home);
        environment.set("USER", "nobody");
        environment.set("LOGNAME", "nobody");
        std::string error;
        EXPECT_TRUE(HomeDirectory::FallBackToTheUsersOwn(error)) << error;
        EXPECT_EQ(std::optional<std::string>(c.taken), Home());
        EXPECT_EQ(c.taken, std::string(wxGetHomeDir().fn_str()));
    }
}

// A start as root with another user's HOME (sudo -E, su -m) once made root's data directory
// there, which locked that user out, and left root's files beside it.
TEST(HomeDirectory, RootMayUseNoOtherUsersHome)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a start as root refuses a HOME, and only root can give one to another user";
    }
    const vantorel::testing::TemporaryDirectory usersHome("home-of-nobody");
    ASSERT_EQ(0, ::chown(usersHome.path().c_str(), 65534, 65534));
    const vantorel::testing::TemporaryDirectory rootsHome("home-of-root");
    const std::string users = usersHome.path().string();
    const struct {
        std::optional<std::string> home;
        bool mayBeUsed;
    } cases[] = {
        {users, false},       {users + "/.", false}, {rootsHome.path().string(), true}, {users + "/missing", true},
        {std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        ScopedEnvironment environment;
        SetHome(environment, c.home);
        std::string error;
        EXPECT_EQ(c.mayBeUsed, HomeDirectory::MayBeUsed(error)) << error;
        if (!c.mayBeUsed) {
            EXPECT_EQ("HOME (" + *c.home +
                          ") belongs to nobody, and a start as root would leave files there that nobody cannot "
                          "change. Start it as nobody, or as root with root's own HOME (sudo -H, sudo -i)",
                      error);
        }
    }
}

}  // namespace
