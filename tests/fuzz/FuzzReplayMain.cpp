// The replay of the fuzz targets in the ordinary test suite: every file of corpus/<target>/ and
// regression/<target>/ (the seeds and the inputs of fixed findings) goes to its target's entry.
// A finding aborts the program. A folder of no known target, or a target without seeds, fails it.
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

FuzzSupport::TargetFunction findTarget(const std::string& name) {
    for (FuzzSupport::Registration* r = FuzzSupport::registeredTargets(); r; r = r->next)
        if (name == r->name) return r->function;
    return nullptr;
}

std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    FuzzSupport::prepareProcess();
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(PX_FUZZ_SOURCE_DIR);
    int failures = 0;

    for (const char* kind : {"corpus", "regression"}) {
        std::error_code ec;
        if (!fs::is_directory(root / kind, ec)) continue;
        for (const auto& entry : fs::directory_iterator(root / kind)) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            if (!findTarget(name)) {
                std::fprintf(stderr, "fuzz_replay: %s/%s belongs to no target\n", kind, name.c_str());
                ++failures;
            }
        }
    }

    for (FuzzSupport::Registration* r = FuzzSupport::registeredTargets(); r; r = r->next) {
        int inputs = 0;
        for (const char* kind : {"corpus", "regression"}) {
            for (const fs::path& file : filesBelow(root / kind / r->name)) {
                std::ifstream in(file, std::ios::binary);
                const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
                std::fprintf(stderr, "fuzz_replay: %s %s\n", r->name, file.lexically_relative(root).c_str());
                // libFuzzer never passes a null pointer, not even for an empty input.
                static const uint8_t kNoByte = 0;
                r->function(bytes.empty() ? &kNoByte : reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size());
                ++inputs;
            }
        }
        if (inputs == 0) {
            std::fprintf(stderr, "fuzz_replay: no seeds for target %s\n", r->name);
            ++failures;
        }
        std::fprintf(stderr, "fuzz_replay: %s: %d inputs\n", r->name, inputs);
    }
    return failures == 0 ? 0 : 1;
}
