// Starting helper programs (ShellExecute / CreateProcess on Windows): a program found on the PATH
// is started with an argument vector, never through a shell, so no argument is ever interpreted.
// The program runs on its own; its exit is collected at a later start, so no zombie stays behind
// for long. any thread, may lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PX_Platform {

// Starts argv[0] (looked up on the PATH) with the arguments argv (argv[0] included) and does not
// wait for it. 0 when it started; 87 for an empty vector; otherwise the Windows code of the
// spawn's error (2 when the program does not exist).
int32_t startProgram(const std::vector<std::string>& argv) noexcept;

} // namespace PX_Platform
