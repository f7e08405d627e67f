/*
 * Runs a command through popen with its error output merged into its standard output, reads all of
 * it in 4096-byte chunks, and turns pclose's status into the exit code, or -1 when it did not
 * exit.
 */
#include "tests/support/PX_RunCommand.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace PX_Test {

CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        run.out = "popen failed for: " + command;
        return run;
    }
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace PX_Test
