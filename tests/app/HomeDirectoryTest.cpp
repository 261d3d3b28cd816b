// HOME as the client takes it at start: the toolkit finds the data directory and the settings
// from it each time, so a relative one would name other directories from other working
// directories.
#include "HomeDirectory.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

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
        if (c.home) {
            environment.set("HOME", *c.home);
        } else {
            environment.unset("HOME");
        }
        std::string error;
        EXPECT_TRUE(HomeDirectory::MakeAbsolute(error)) << error;
        EXPECT_EQ(c.made, Home());
    }
}

}  // namespace
