// PX_Font: one TrueType file of the product's "Fonts" folder, named after the file without folder
// and extension. A drawing context takes a font as its font; the AGG context keeps the file's path
// as narrow text inside the font object (made on first use) and opens the file from it.
//
// The process-wide font list: the first font, with the others as its later siblings, built from a
// fonts folder by the first user (the first font control of the process) and destroyed when the
// last user lets go. Every destruction of a font counts up a process-wide number, by which a
// drawing context finds out that a font it was given may be gone. editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_GuiObject.h"

#include <cstdint>

class PX_FileObject;

class PX_Font : public PX_GuiObject {
public:
    static constexpr int32_t kPathTextSize = 512;
    // A sub-folder of a folder at this depth or deeper is not entered (the top folder is depth 0).
    static constexpr int32_t kMaxFolderDepth = 8;

    // Called with the font when it is destroyed.
    using ReleaseHook = void (*)(PX_Font* font);

    // The font owns the file (none allowed).
    PX_Font(const char* fontName, PX_FileObject* fontFile);
    // Calls the release hook, frees the path text and deletes the file; later siblings go with it.
    ~PX_Font() override;

    PX_FileObject* getFile() const { return file; }
    // The file's path as narrow text (UTF-8, '/' separators); none until cachePathText made it.
    const char* getPathText() const { return pathText; }
    // Makes the path text when the font has none: a zeroed 512-byte buffer holding the file's path
    // when it fits (a longer path, or no file, leaves it empty and is logged). Answers the text.
    const char* cachePathText();
    void setReleaseHook(ReleaseHook hook) { releaseHook = hook; }
    // Codes below 29 map to 0, code c from 29 on to c - 29.
    uint16_t mapCharacter(uint8_t code) const { return characterMap[code]; }

    //--- the process-wide font list --------------------------------------------------------------
    // Counts a user of the list; the first builds it from the folder (framework or system form),
    // recursively. Answers the list's first font (none when the folder holds no font).
    static PX_Font* acquireList(const char* folderPath);
    // Counts a user off; the last one destroys the list. A release without a user is logged.
    static void releaseList();
    static PX_Font* getList() { return list; }
    static int32_t getListUsers() { return listUsers; }
    // The font of the list with that name; none when absent.
    static PX_Font* findInList(const char* fontName);
    // Fonts destroyed since the process started.
    static uint32_t getDestroyedCount() { return destroyedCount; }

    // The fonts of the folder and its sub-folders (depth below kMaxFolderDepth enters), one font
    // per file whose extension is "ttf" in any case, in the folder's name order: the first font
    // with the others as its later siblings, owned by the caller; none when no font was found.
    static PX_Font* scanFolder(const char* folderPath);

private:
    PX_FileObject* file = nullptr;
    char* pathText = nullptr;
    ReleaseHook releaseHook = nullptr;
    uint16_t characterMap[256] = {};

    static PX_Font* list;
    static int32_t listUsers;
    static uint32_t destroyedCount;
};
