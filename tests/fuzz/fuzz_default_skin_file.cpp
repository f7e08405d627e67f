// Fuzz target of the default-skin file reader (PX_ViewMan::readDefaultSetupNameFromDefaultSetupFile):
// the input is the file "Marlodefault.txt" of a Scripts folder in the temporary home, read by a
// view manager that knows an alternative "Alt" (file "Alt.txt") and a theme "Blue". Properties:
// nothing throws, the name answered stays terminated within its buffer, and a name is answered
// only when it is one of the list's.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/core/PX_ViewMan.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
constexpr const char* kName = "default_skin_file";

// The view manager of the process with its folder and list (making one per input would be most
// of the work); reading the default file changes nothing of it.
struct Reader {
    std::string scripts;
    PX_ViewMan viewMan;
    Reader() {
        const char* home = std::getenv("HOME");
        scripts = std::string(home ? home : "/tmp") + "/px-fuzz-default-skin";
        std::filesystem::create_directories(scripts);
        PX_PluginInfo info = {};
        std::strcpy(info.makerName, "navo");
        std::strcpy(info.productName, "Marlo");
        viewMan.setPluginInfo(&info);
        viewMan.setFolder(PX_ViewMan::kFolderScripts, scripts.c_str());
        viewMan.addScript("Alt.txt", "Alt", 0);
        viewMan.addScript("/themes/Blue/Scripts/Marlo.txt", "Blue", 1, false);
    }
};
} // namespace

PX_FUZZ_TARGET(default_skin_file) {
    FuzzSupport::prepareProcess();
    static Reader* reader = new Reader();
    {
        std::ofstream file(reader->scripts + "/Marlodefault.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        char name[40];
        std::memset(name, 'x', sizeof name);
        const bool found = reader->viewMan.readDefaultSetupNameFromDefaultSetupFile(name, 32);
        FuzzSupport::check(std::memchr(name, 0, 32) != nullptr, kName, "the name stays terminated");
        FuzzSupport::check(name[32] == 'x', kName, "nothing is written past the buffer");
        if (found)
            FuzzSupport::check(std::strcmp(name, "Alt") == 0 || std::strcmp(name, "Blue") == 0, kName,
                               "only a name of the list is answered");
        else
            FuzzSupport::check(name[0] == 0, kName, "no name without an answer");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "reading the default file threw");
    }
    return 0;
}
