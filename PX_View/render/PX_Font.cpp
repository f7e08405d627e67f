/*
 * Builds fonts from the TrueType files of a folder tree and keeps one process-wide list of them,
 * shared by counted users. scanFolder walks the tree through scanInto and makes one font for each
 * file whose name ends in "ttf" in any case. Each font takes ownership of its file object, and the
 * fonts are chained as siblings of the first. acquireList scans only for the first user, and
 * releaseList destroys the list once the count falls back to zero. findInList searches that list
 * by name, and each font copies its file's path into its own buffer on first request.
 */
#include "PX_View/render/PX_Font.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_DirectoryIterator.h"
#include "PX_Files/PX_String.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <string>

PX_Font* PX_Font::list = nullptr;
int32_t PX_Font::listUsers = 0;
uint32_t PX_Font::destroyedCount = 0;

// Codes 29..255 map to glyph indices 0..226; codes below 29 keep the 0 of the member initialiser.
PX_Font::PX_Font(const char* fontName, PX_FileObject* fontFile) : PX_GuiObject(nullptr), file(fontFile) {
    setName(fontName);
    for (int32_t c = 29; c < 256; ++c) characterMap[c] = static_cast<uint16_t>(c - 29);
}

PX_Font::~PX_Font() {
    // The count goes up before anything is freed, and the hook is called while the font still
    // holds its file and path text.
    ++destroyedCount;
    if (releaseHook) releaseHook(this);
    delete[] pathText;
    delete file;
}

const char* PX_Font::cachePathText() {
    if (pathText) return pathText;
    // The buffer is zeroed, so every early return below gives an empty text, and a path that fits
    // is already terminated.
    pathText = new char[kPathTextSize]();
    if (!file) {
        PX_STD::print("PX_Font %s has no file", name);
        return pathText;
    }
    const std::string path = file->systemPath();
    // With 512 bytes of room, a 511-byte path fits with its terminator, and a 512-byte path is
    // refused.
    if (path.size() >= static_cast<size_t>(kPathTextSize)) {
        // A cut path would name another file; the font is drawn with the default font instead.
        PX_STD::print("PX_Font %s: path of %d bytes too long", name, static_cast<int32_t>(path.size()));
        return pathText;
    }
    std::memcpy(pathText, path.c_str(), path.size());
    return pathText;
}

namespace {

// The file's name without folder and extension when its extension is "ttf" in any case; empty
// otherwise.
std::string fontNameOf(PX_FileObject& entry) {
    PX_String name;
    entry.getName(name);
    char text[1001] = {};
    PX_STD::Strncpy(text, name.toUtf8().c_str(), static_cast<int>(sizeof text));
    const char* base = text;
    // The base starts after the last separator of either kind, so both '/' and '\' paths work.
    for (const char* p = text; *p; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    // The last dot is taken, so "a.b.ttf" gives "a.b"; a name with no dot gives an empty result
    // and is skipped.
    const char* dot = std::strrchr(base, '.');
    if (!dot || !PX_String(dot + 1).equalsIgnoreCase(PX_String("ttf"))) return {};
    return std::string(base, static_cast<size_t>(dot - base));
}

void appendFont(PX_Font*& first, PX_Font* font) {
    if (first)
        first->appendSibling(font);
    else
        first = font;
}

// Folder entries and non-font entries are deleted here, while each font entry is handed to the
// font that now owns it.
void scanInto(PX_FileObject& folder, int32_t depth, PX_Font*& first) {
    PX_DirectoryIterator entries(&folder, nullptr);
    while (PX_FileObject* entry = entries.next()) {
        if (entry->getType() == PX_FileObject::kFolder) {
            // The top folder is depth 0, so folders at depths 0 to 7 have their sub-folders
            // entered and files are found down to depth 8.
            if (depth < PX_Font::kMaxFolderDepth) scanInto(*entry, depth + 1, first);
            delete entry;
            continue;
        }
        const std::string fontName = fontNameOf(*entry);
        if (fontName.empty()) {
            delete entry;
            continue;
        }
        appendFont(first, new PX_Font(fontName.c_str(), entry));
    }
}

} // namespace

PX_Font* PX_Font::scanFolder(const char* folderPath) {
    if (!folderPath || !*folderPath) {
        PX_STD::print("PX_Font: no fonts folder");
        return nullptr;
    }
    PX_Directory folder{PX_String(folderPath)};
    PX_Font* first = nullptr;
    scanInto(folder, 0, first);
    return first;
}

PX_Font* PX_Font::acquireList(const char* folderPath) {
    // Only the first user scans; later users get the same list even when they pass another folder
    // path.
    if (listUsers++ == 0) {
        delete list;
        list = scanFolder(folderPath);
    }
    return list;
}

void PX_Font::releaseList() {
    if (listUsers <= 0) {
        PX_STD::print("PX_Font::releaseList without a user");
        return;
    }
    if (--listUsers > 0) return;
    // The static pointer is cleared before the delete, so release hooks run during the deletion
    // already find no list.
    PX_Font* going = list;
    list = nullptr;
    delete going;
}

PX_Font* PX_Font::findInList(const char* fontName) {
    if (!fontName) return nullptr;
    // Walks the first font and its later siblings; the compare is exact and case-sensitive, and
    // with duplicate names the first match wins.
    for (PX_Tree* node = list; node; node = node->next) {
        auto* font = static_cast<PX_Font*>(node);
        if (std::strcmp(font->getName(), fontName) == 0) return font;
    }
    return nullptr;
}
