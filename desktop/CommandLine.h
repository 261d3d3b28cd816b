#pragma once

// A launch link carries the user's session token and bearer JWT, and a process's command line
// can be read by every local user for as long as the process runs (/proc/<pid>/cmdline).
class CommandLine {
public:
    // Copies every argument after the program name into memory of the process's own, points
    // argv at the copies and wipes the original bytes, so the command line shows the program
    // name alone while argv reads as before. Call it first thing in main, once.
    static void HideArguments(int argc, char** argv);
};
