#include "CommandLine.h"

#include <cstring>
#include <deque>
#include <string>

void CommandLine::HideArguments(int argc, char** argv)
{
    // The copies live as long as the process, as the originals did; a deque keeps them in place.
    static std::deque<std::string> copies;
    for (int index = 1; index < argc; ++index) {
        char* original = argv[index];
        std::string& copy = copies.emplace_back(original);
        ::explicit_bzero(original, copy.size());
        argv[index] = copy.data();
    }
}
