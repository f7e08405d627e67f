// Fuzz target of the text a drop of preset files brings to the folder tree (from the preset list,
// or from any other program): the lines the tree hands to the library. The first byte picks the
// list's filter (selector 0, 2 or 4, or an unknown one); the rest is the dropped text. A small
// folder of files (fixed names below the temporary folder) gives the paths something to name.
// Properties: every line kept is a line of the text, at most 511 bytes, without a carriage return,
// and names an existing file the filter shows; nothing kept is longer than the text.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_File.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "Presets/PresetFilters.h"
#include "platform/PX_FileSystem.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {
constexpr const char* kName = "preset_drop";

// "<temp>/px_fuzz_preset_drop/" with "A.pxt", "B.nksf", "C.tun", "notes.txt" and a folder "D.pxt".
void makeFiles() {
    static const bool made = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "px_fuzz_preset_drop";
        std::error_code error;
        std::filesystem::create_directories(folder / "D.pxt", error);
        for (const char* file : {"A.pxt", "B.nksf", "C.tun", "notes.txt"})
            std::ofstream(folder / file) << "x";
        return true;
    }();
    (void)made;
}

std::set<std::string> linesOf(std::string_view text) {
    std::set<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.insert(line);
    }
    return lines;
}
} // namespace

PX_FUZZ_TARGET(preset_drop) {
    FuzzSupport::prepareProcess();
    makeFiles();
    if (size < 1 || size > (1u << 20)) return 0;
    const int32_t selectors[] = {0, 2, 4, 7};
    const int32_t selector = selectors[data[0] % 4];
    const std::string text = FuzzSupport::textOf(data + 1, size - 1);
    const std::string kept = PX_View_PresetManager::acceptedDropLines(text.c_str(), selector);
    FuzzSupport::check(kept.size() <= text.size(), kName, "nothing kept is longer than the text");
    const std::set<std::string> given = linesOf(text.c_str());
    const PX_DirectoryIterator::FilterFunc filter = GetFilterFunc(selector);
    for (const std::string& line : linesOf(kept)) {
        FuzzSupport::check(given.count(line) == 1, kName, "a line kept is a line of the text");
        FuzzSupport::check(!line.empty() && line.size() <= 511 && line.back() != '\r', kName,
                           "a line kept is a plain path of at most 511 bytes");
        FuzzSupport::check(PX_Platform::objectKind(line.c_str()) == PX_Platform::kFile, kName,
                           "a line kept names an existing file");
        if (filter) {
            PX_File file(PX_FileObject::fromSystemPath(line));
            FuzzSupport::check(filter(&file), kName, "a line kept passes the list's filter");
        }
    }
    return 0;
}
