// The folder of one self-test run: made at first use under $TMPDIR (else /tmp) as
// "PX_SelfCheck.XXXXXX", unique to the run, and removed with everything in it when the run ends
// or aborts (the global fixture calls removeRunFolder). The cases that need files on disk build
// their trees inside it, so a plug-in never writes into the host's current folder and two
// processes never share a tree. The runner's thread only.
#pragma once

#include <filesystem>

namespace PX_SelfCheck {

// The run's folder, made on the first call; throws std::runtime_error when it cannot be made.
const std::filesystem::path& runFolder();
// Removes the run's folder and its contents when one was made (failures are logged).
void removeRunFolder();

} // namespace PX_SelfCheck
