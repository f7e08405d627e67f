/*
 * Keeps one run folder in a function-local static that runFolder and removeRunFolder share.
 * runFolder makes it lazily, and removeRunFolder deletes it and clears the path, so a later
 * runFolder call makes a fresh folder.
 */
#include "SelfCheck/SelfCheck_RunFolder.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace PX_SelfCheck {

namespace {
std::filesystem::path& folder() {
    static std::filesystem::path made;
    return made;
}
} // namespace

const std::filesystem::path& runFolder() {
    std::filesystem::path& made = folder();
    if (made.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base =
            std::filesystem::absolute(tmp && *tmp ? tmp : "/tmp").lexically_normal();
        std::string pattern = (base / "PX_SelfCheck.XXXXXX").string();
        // mkdtemp fills in the six X's in place in the string's buffer, so pattern holds the made
        // name afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make the self test's folder " + pattern + ": " +
                                     std::strerror(errno));
        made = pattern;
    }
    return made;
}

void removeRunFolder() {
    std::filesystem::path& made = folder();
    if (made.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(made, error);
    if (error)
        PX_STD::print("cannot remove the self test's folder %s: %s", made.c_str(), error.message().c_str());
    made.clear();
}

} // namespace PX_SelfCheck
