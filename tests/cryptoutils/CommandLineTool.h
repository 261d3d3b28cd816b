#pragma once

#include <string>
#include <vector>

// Result of a command-line tool run to check the token layer's output independently.
struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs the program with these arguments (no shell) and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);
