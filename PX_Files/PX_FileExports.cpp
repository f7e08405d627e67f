/*
 * Exposes C entry points for logging and shortcut resolution. resolveShortcut answers through two
 * file-level buffers, so the returned pointer stays valid after the call, while its contents
 * change on the next call.
 */
#include "PX_Files/PX_FileExports.h"

#include "PX_Files/PX_String.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"

#include <cstring>
#include <string>

namespace {
char g_shortcutNarrow[260];
char16_t g_shortcutWide[260];
} // namespace

PX_EXPORT void Function1() {
    PX_STD::print("HELLO WORLD!");
}

PX_EXPORT void Function2(const char16_t* text) {
    try {
        PX_String wide(text);
        std::string narrow = wide.toUtf8();
        PX_STD::print("Log: %s", narrow.c_str());
    } catch (const char* message) {
        PX_STD::print("Function2: %s", message);
    } catch (...) {
        PX_STD::print("Function2: unexpected exception");
    }
}

PX_EXPORT const char* resolveShortcut(const char16_t* path) {
    // Both buffers are cleared at the start, so each early return below answers an empty string.
    std::memset(g_shortcutNarrow, 0, sizeof g_shortcutNarrow);
    std::memset(g_shortcutWide, 0, sizeof g_shortcutWide);
    try {
        if (!path) {
            PX_STD::print("resolveShortcut: no path");
            return g_shortcutNarrow;
        }
        std::string given = PX_String(path).toUtf8();
        PX_STD::print("Trying to resolve link called %s", given.c_str());
        std::string target;
        if (!PX_Platform::resolveShortcut(given.c_str(), target)) return g_shortcutNarrow;
        // The target comes back in system form and is turned back into backslash form.
        for (char& c : target)
            if (c == '/') c = '\\';
        // The target goes to UTF-16 within 260 characters and then back to multibyte within 260
        // bytes; failure in either step leaves both buffers empty.
        if (multiByteToWide(g_shortcutWide, 260, target.c_str()) != 0 ||
            wideToMultiByte(g_shortcutNarrow, sizeof g_shortcutNarrow, g_shortcutWide) != 0) {
            // Both buffers are cleared rather than answer a cut path.
            std::memset(g_shortcutNarrow, 0, sizeof g_shortcutNarrow);
            std::memset(g_shortcutWide, 0, sizeof g_shortcutWide);
            return g_shortcutNarrow;
        }
        PX_STD::print("What we found was: %s", g_shortcutNarrow);
        PX_STD::print("(equally): %s", g_shortcutNarrow);
    } catch (...) {
        std::memset(g_shortcutNarrow, 0, sizeof g_shortcutNarrow);
        std::memset(g_shortcutWide, 0, sizeof g_shortcutWide);
    }
    return g_shortcutNarrow;
}
