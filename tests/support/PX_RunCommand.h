// Runs a command line through the shell for the tests of the tools, which drive the built
// programs as a user would.
#pragma once

#include <string>

namespace PX_Test {

// A command run through the shell: its exit status (-1 when it did not exit) and what it wrote
// to its output and its errors, together.
struct CommandRun {
    int status = -1;
    std::string out;
};
CommandRun runCommand(const std::string& command);

} // namespace PX_Test
