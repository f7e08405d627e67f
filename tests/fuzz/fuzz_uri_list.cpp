// Fuzz target of the file list a drop brings ("text/uri-list", from any program): the first local
// file URI's path. Properties: a path found is absolute and holds no zero byte; a list made of
// that path reads back as the same path.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/x11/PX_DragDropWin.h"

#include <string>

namespace {
constexpr const char* kName = "uri_list";
} // namespace

PX_FUZZ_TARGET(uri_list) {
    FuzzSupport::prepareProcess();
    if (size > 1u << 20) return 0;
    const std::string list(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (!PX_DragDropWin::firstFileOfUriList(list, path)) return 0;
    FuzzSupport::check(!path.empty() && path[0] == '/', kName, "a path found is absolute");
    FuzzSupport::check(path.find('\0') == std::string::npos, kName, "a path holds no zero byte");
    std::string again;
    FuzzSupport::check(PX_DragDropWin::firstFileOfUriList(PX_DragDropWin::makeUriList(path), again) &&
                           again == path,
                       kName, "the list of a path reads back as the path");
    return 0;
}
