// marlo-skin: writes Marlo's editor skin from the product's parameter table.
// Usage: marlo-skin OUTPUT.txt   (the checked-in skin is Marlo/Resources/Scripts/Marlo.txt)
// The framework's log is kept; its warnings and errors are shown on stderr.
#include "tools/marlo-skin/MarloSkin.h"

#include "platform/PX_Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Lines of the framework's log that name a fault of the skin or its bindings.
void showFaults(const char* piece, void*) {
    for (const char* fault : {"WARNING", "WOOOPS", "CONSISTENCY ERROR", "Crazy Bounds", "connectParameter",
                              "refused", "not found"})
        if (std::strstr(piece, fault)) {
            std::fprintf(stderr, "%s%s", piece,
                         piece[0] && piece[std::strlen(piece) - 1] == '\n' ? "" : "\n");
            return;
        }
}

} // namespace

int main(int argc, char** argv) {
    PX_Platform::setDebugOutputHook(&showFaults, nullptr);
    if (argc != 2) {
        std::fprintf(stderr, "usage: marlo-skin OUTPUT.txt\n");
        return 2;
    }
    char scratch[] = "/tmp/marlo-skin-XXXXXX";
    if (!::mkdtemp(scratch)) {
        std::perror("marlo-skin: no scratch folder");
        return 1;
    }
    std::string error;
    const bool ok = MarloSkin::generate(argv[1], scratch, error);
    std::remove((std::string(scratch) + "/Description.txt").c_str());
    ::rmdir(scratch);
    if (!ok) {
        std::fprintf(stderr, "marlo-skin: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
