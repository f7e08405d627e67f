/*
 * Implements the window-system side of the editor's view manager: it owns the window's AGG context
 * and sizes it from the editor bounds, hands out off-screen contexts and PNG graphics, prepares
 * the text an entry window shows, and forwards clipboard and drag requests to the objects the
 * editor window sets. scanImages walks the images folder recursively through scanImageFolder,
 * registering each PNG with the manager or, inside animation folders, with a multi-frame graphic.
 * The free functions at the end read the modifier keys and the pointer from the current X11 event
 * or the display, and translate Windows virtual keys into the framework's key codes.
 */
#include "PX_View/x11/PX_AGG_ViewMan.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_DirectoryIterator.h"
#include "PX_Files/PX_String.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/x11/PX_DragDropWin.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PX_View/x11/PX_X11Clipboard.h"
#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

PX_AGG_ViewMan::PX_AGG_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord, void* hostContext,
                               void* parentWindow)
    : PX_ViewMan(viewInterface, hostWord, hostContext), parentWindow(parentWindow) {
    // The window context has no pixels until updateContext gives it the editor's size; the
    // editor's window binds it to itself.
    windowContext = new PX_AGG_Context();
}

// The loader thread and any open Save Preset dialog are ended first; the window context is deleted
// last and its pointer cleared, so getContext answers null from then on.
PX_AGG_ViewMan::~PX_AGG_ViewMan() {
    PX_STD::print("PX_AGG_ViewMan::~PX_AGG_ViewMan()");
    stopLoaderThread();
    cancelSavePresetDialog();
    delete windowContext;
    windowContext = nullptr;
}

void PX_AGG_ViewMan::initialize(PX_Rect* bounds) {
    PX_ViewMan::initialize(bounds);
    // Without bounds the previous contextBounds stay, and updateContext sizes the window context
    // from them.
    if (bounds) contextBounds = *bounds;
    updateContext();
}

bool PX_AGG_ViewMan::startDragAndDrop(PX_ViewControl* control, int32_t kind, int32_t size, const void* data) {
    PX_STD::print("init DragDrop Win");
    focusControl = control;
    tracking = true;
    if (control) {
        int32_t dragSize = 0;
        if (const void* dragData = control->getDragData(&dragSize)) {
            data = dragData;
            size = dragSize;
        }
    }
    // The cursor is read on both sides of the drag and only the difference decides the answer.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    queryCursor(&x0, &y0);
    if (dragDropHandler)
        runDrag(kind, size, data);
    else
        PX_STD::print("NO DRAG AND DROP HANDLER! (vst3?)");
    queryCursor(&x1, &y1);
    // The differences are widened to 64 bits so squaring screen coordinates cannot overflow; e.g.
    // a move of 3, 4 gives 25, not above kDragMovedSquared, so false, while 4, 4 gives 32 and
    // true.
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    return dx * dx + dy * dy > kDragMovedSquared;
}

void PX_AGG_ViewMan::queryCursor(int32_t* x, int32_t* y) {
    getCursorPosition(x, y);
}

bool PX_AGG_ViewMan::runDrag(int32_t kind, int32_t size, const void* data) {
    // Answers false without a handler.
    return dragDropHandler && dragDropHandler->startDrag(kind, size, data);
}

//--- text entry ------------------------------------------------------------------------------------

const char* PX_AGG_ViewMan::prepareEntryText(const char* text, int32_t maxLength, char* out,
                                             int32_t capacity) {
    // A missing buffer or no capacity gets nothing written; out is returned as given.
    if (!out || capacity <= 0) return out;
    const char* in = text ? text : "";
    // A few bytes beyond the bound show whether it falls inside a character.
    const int32_t bound = std::max(maxLength, 0);
    // Reading up to four bytes past the bound lets wholeCharacterLength see a character that
    // starts inside the bound and ends beyond it, so it can be left out whole.
    const int32_t available = static_cast<int32_t>(strnlen(in, static_cast<size_t>(bound) + 4));
    const int32_t length = PX_STD::wholeCharacterLength(in, available, bound);
    int32_t used = 0;
    int32_t i = 0;
    bool cut = false;
    while (i < length) {
        const char c = in[i];
        if (c == '\r' || c == '\n') {
            // A line end takes two bytes, and capacity - 1 keeps room for the terminator; a line
            // end that would not fit ends the copy there.
            if (used + 2 > capacity - 1) {
                cut = true;
                break;
            }
            out[used++] = '\r';
            out[used++] = '\n';
            const char pair = c == '\r' ? '\n' : '\r';
            // CR LF and LF CR are each taken as one line end, while CR CR or LF LF are two; e.g.
            // "a\n\rb" becomes "a", CR, LF, "b".
            i += i + 1 < length && in[i + 1] == pair ? 2 : 1;
            continue;
        }
        // A whole UTF-8 character at a time.
        int32_t bytes = 1;
        while (i + bytes < length && (static_cast<unsigned char>(in[i + bytes]) & 0xC0) == 0x80) ++bytes;
        if (used + bytes > capacity - 1) {
            cut = true;
            break;
        }
        std::memcpy(out + used, in + i, static_cast<size_t>(bytes));
        used += bytes;
        i += bytes;
    }
    // used never exceeds capacity - 1 here, so the terminator always fits.
    out[used] = '\0';
    if (cut) PX_STD::print("PX_AGG_ViewMan: the text entry shows the first %d bytes of the text", used);
    // An empty result, whether from empty text, a bound of 0 or less, or a cut at the first
    // character, shows "..." instead.
    if (used == 0) PX_STD::StrncpyWhole(out, "...", capacity);
    return out;
}

void PX_AGG_ViewMan::beginTextInput(PX_ViewControl* control, int32_t maxLength, char* text, int32_t argument,
                                    bool multiline) {
    // An open Save Preset dialog is cancelled when no text entry is counted yet, so only one
    // dialog is up at a time.
    if (savePresetOpen && getTextEntryCount() == 0) cancelSavePresetDialog();
    PX_ViewMan::beginTextInput(control, maxLength, text, argument, multiline);
}

const char* PX_AGG_ViewMan::getEntryDisplayText(const char* text, int32_t maxLength) {
    // The result points into this manager's entryText buffer and is overwritten by the next call.
    return prepareEntryText(text, maxLength, entryText, kEntryTextSize);
}

PX_Context* PX_AGG_ViewMan::createContext(const PX_Rect* rect) {
    // The negated comparisons also refuse NaN sides, not just sides below 1.
    if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
    if (!(rect->w <= static_cast<float>(PX_Context::kMaxSide)) ||
        !(rect->h <= static_cast<float>(PX_Context::kMaxSide))) {
        PX_STD::print("PX_AGG_ViewMan::createContext: %f x %f refused", static_cast<double>(rect->w),
                      static_cast<double>(rect->h));
        return nullptr;
    }
    // Fractional sides round up: a 10.2 by 5.0 rectangle gets an 11 by 5 context.
    return new PX_AGG_Context(static_cast<int32_t>(std::ceil(rect->w)),
                              static_cast<int32_t>(std::ceil(rect->h)));
}

void PX_AGG_ViewMan::updateContext() {
    if (!windowContext) return;
    // Bounds below one pixel leave the context at its current size; the font folder is set
    // whenever one is known.
    if (contextBounds.w >= 1.0f && contextBounds.h >= 1.0f)
        windowContext->setSize(static_cast<int32_t>(std::ceil(contextBounds.w)),
                               static_cast<int32_t>(std::ceil(contextBounds.h)));
    if (const char* fonts = getFolder(kFolderFonts)) windowContext->setFontFolder(fonts);
}

PX_Graphic* PX_AGG_ViewMan::createImageGraphic(const char* path, const char* name, int32_t theme) {
    // Null for a missing path or a file name PX_PngGraphic cannot hold.
    if (!path || !PX_PngGraphic::fileNameFits(name)) return nullptr;
    return new PX_AGG_Graphic(this, path, name, theme);
}

//--- clipboard -------------------------------------------------------------------------------------

bool PX_AGG_ViewMan::copyToClipboard(const char* text) {
    if (!clipboard) {
        PX_STD::print("PX_AGG_ViewMan::copyToClipboard: no clipboard");
        return false;
    }
    return clipboard->copy(text);
}

std::string PX_AGG_ViewMan::getClipboardText() {
    return clipboard ? clipboard->paste() : std::string();
}

//--- image scan ------------------------------------------------------------------------------------

namespace {

struct ImageScan {
    PX_AGG_ViewMan& viewMan;
    int32_t theme;
    const char* pluginName;
};

// lstat, not stat, so the link itself is tested rather than the folder it points to.
bool isSymbolicLink(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool endsWithPng(const std::string& name) {
    // At least five characters, so a file named just ".png" is not taken.
    return name.size() >= 5 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// One folder of the walk at depth (the images folder is 1). PNG files load while `load` holds;
// inside an animation folder they become frames of `animation`.
void scanImageFolder(ImageScan& scan, const std::string& folder, int32_t depth, const std::string& folderName,
                     bool load, PX_MultiFrameGraphic* animation) {
    PX_Directory directory{PX_String(folder.c_str())};
    PX_DirectoryIterator listing(&directory, nullptr);
    // True for the sub-folders of "Animations" or "Stickers" directly inside the images folder;
    // each of their own sub-folders becomes one multi-frame graphic.
    const bool shapeFolder = depth == 2 && (folderName == "Animations" || folderName == "Stickers");
    while (PX_FileObject* found = listing.next()) {
        // Each entry the listing yields is owned and freed here.
        const std::unique_ptr<PX_FileObject> entry(found);
        PX_String nameText;
        entry->getName(nameText);
        const std::string name = nameText.toUtf8();
        // Names of two bytes or fewer are skipped, which covers "." and ".." but any other one- or
        // two-byte name as well.
        if (name.size() <= 2) continue;
        const std::string path = folder + name;
        if (entry->getType() == PX_FileObject::kFolder) {
            // Sub-folders at kMaxImageDepth are not entered, so the walk never goes deeper than
            // that.
            if (depth >= PX_AGG_ViewMan::kMaxImageDepth) continue;
            if (isSymbolicLink(path)) {
                PX_STD::print("scanImages: the linked folder %s is not followed", path.c_str());
                continue;
            }
            PX_MultiFrameGraphic* frames = nullptr;
            if (shapeFolder) {
                // The multi-frame graphic is registered before its folder is scanned, and its
                // frames are added to it through addChild as they are found.
                frames = new PX_MultiFrameGraphic(&scan.viewMan, scan.theme);
                frames->setName(name.c_str());
                frames->setPath(scan.viewMan.findShapePath(folderName.c_str()));
                scan.viewMan.addGraphic(frames);
            }
            // The files right inside a sub-folder of the images folder load only when it is named
            // after the plug-in; deeper folders (the animations' frames) load again.
            const bool loadInside = depth != 1 || (scan.pluginName && name == scan.pluginName);
            scanImageFolder(scan, path + "/", depth + 1, name, loadInside, frames);
            continue;
        }
        if (!load || !endsWithPng(name)) continue;
        PX_Graphic* graphic = scan.viewMan.createImageGraphic(path.c_str(), name.c_str(), scan.theme);
        if (!graphic) continue;
        // PNG files inside an animation folder become its frames; all others are registered with
        // the manager directly.
        if (animation)
            animation->addChild(graphic);
        else
            scan.viewMan.addGraphic(graphic);
    }
}

} // namespace

void PX_AGG_ViewMan::scanImages(const char* folder, int32_t theme) {
    // A null or empty folder argument falls back to the images folder; with neither there is
    // nothing to scan.
    const char* root = folder && folder[0] ? folder : getFolder(kFolderImages);
    if (!root || !root[0]) return;
    std::string path = root;
    // A trailing separator is added so folder + name forms each entry's path.
    if (path.back() != '/' && path.back() != '\\') path += '/';
    ImageScan scan{*this, theme, getPlugInName()};
    scanImageFolder(scan, path, 1, "", true, nullptr);
}

//--- modifier keys and the pointer -------------------------------------------------------------------

int32_t getModifierKeys() {
    unsigned int state = 0;
    // The state of the event being handled is preferred; only outside an event is the pointer's
    // current state queried.
    if (!PX_X11::EventScope::current(&state, nullptr))
        PX_X11::queryPointer(PX_WindowsWindow::getPointerDisplay(), nullptr, nullptr, &state);
    return PX_WindowsWindow::modifierKeysFromState(state);
}

void getCursorPosition(int32_t* x, int32_t* y) {
    int rootX = 0, rootY = 0;
    PX_X11::queryPointer(PX_WindowsWindow::getPointerDisplay(), &rootX, &rootY, nullptr);
    // Either out-parameter may be null.
    if (x) *x = rootX;
    if (y) *y = rootY;
}

int32_t getMouseModifiers() {
    unsigned int state = 0, button = 0;
    if (!PX_X11::EventScope::current(&state, &button))
        PX_X11::queryPointer(PX_WindowsWindow::getPointerDisplay(), nullptr, nullptr, &state);
    return PX_WindowsWindow::modifiersFromState(state, button);
}

int32_t getCharcodeFromWindowsKey(int32_t virtualKey) {
    // The table is filled on the first call only and kept for later ones.
    static int32_t vkeyToCharcode[256] = {};
    static bool filled = false;
    if (!filled) {
        PX_STD::print("vkeyToCharcode[VK_LEFT] == 0");
        // Codes 48 to 90 map to themselves.
        for (int32_t key = 48; key <= 90; ++key) vkeyToCharcode[key] = key;
        vkeyToCharcode[0x25] = 28; // left
        vkeyToCharcode[0x27] = 29; // right
        vkeyToCharcode[0x26] = 30; // up
        vkeyToCharcode[0x28] = 31; // down
        vkeyToCharcode[0x1B] = 27; // escape
        vkeyToCharcode[0x70] = 'g';
        vkeyToCharcode[0x71] = 'c';
        vkeyToCharcode[0x72] = 's';
        vkeyToCharcode[0x73] = 'i';
        vkeyToCharcode[0x74] = 'h';
        // Keyboard entry of values from our own window: Enter, Backspace, Tab, '.', '+', '-'.
        vkeyToCharcode[0x0D] = 13;
        vkeyToCharcode[0x08] = 8;
        vkeyToCharcode[0x09] = 9;
        vkeyToCharcode[0xBE] = '.';
        vkeyToCharcode[0x6E] = '.';
        vkeyToCharcode[0xBB] = '+';
        vkeyToCharcode[0x6B] = '+';
        vkeyToCharcode[0xBD] = '-';
        vkeyToCharcode[0x6D] = '-';
        filled = true;
    }
    PX_STD::print("getCharcodeFromWindowsKey(%d)", virtualKey);
    // Keys outside 0..255 answer 0 instead of indexing past the table.
    const int32_t code = virtualKey >= 0 && virtualKey < 256 ? vkeyToCharcode[virtualKey] : 0;
    PX_STD::print("getCharcodeFromWindowsKey -> %d", code);
    return code;
}
