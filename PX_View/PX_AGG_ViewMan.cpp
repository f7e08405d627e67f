/*
 * The window-system side of the AGG view manager. The constructor makes a window context with no
 * pixels; initialize records the editor bounds, and updateContext sizes that context to them,
 * rounded up, and passes it the fonts folder. createContext and createImageGraphic check their
 * inputs before building offscreen contexts and PNG graphics. The free input helpers report no
 * modifiers and a zero cursor position, and map keys through a fixed table.
 */
#include "PX_AGG_ViewMan.h"

#include "PX_View/PX_AGG_ViewGraphic.h"
#include "PX_View/PX_Context.h"
#include "PlexarFrame/PX_STD.h"

#include <cmath>

PX_AGG_ViewMan::PX_AGG_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord, void* hostContext,
                               void* parentWindow)
    : PX_ViewMan(viewInterface, hostWord, hostContext), parentWindow(parentWindow) {
    // The window context has no pixels until updateContext gives it the editor's size; the
    // editor's window binds it to itself.
    windowContext = new PX_AGG_Context();
}

PX_AGG_ViewMan::~PX_AGG_ViewMan() {
    PX_STD::print("PX_AGG_ViewMan::~PX_AGG_ViewMan()");
    delete windowContext;
    windowContext = nullptr;
}

void PX_AGG_ViewMan::initialize(PX_Rect* bounds) {
    PX_ViewMan::initialize(bounds);
    // A null bounds keeps the previous contextBounds, but updateContext still runs and passes on
    // the fonts folder again.
    if (bounds) contextBounds = *bounds;
    updateContext();
}

bool PX_AGG_ViewMan::startDragAndDrop(PX_ViewControl*, int32_t, int32_t, const void*) {
    PX_STD::print("init DragDrop Win");
    PX_STD::print("NO DRAG AND DROP HANDLER! (vst3?)");
    return false;
}

PX_Context* PX_AGG_ViewMan::createContext(const PX_Rect* rect) {
    // The negated comparisons also reject NaN sides, since NaN >= 1 is false; a 0.5-pixel-wide
    // rectangle also answers null.
    if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
    if (!(rect->w <= static_cast<float>(PX_Context::kMaxSide)) ||
        !(rect->h <= static_cast<float>(PX_Context::kMaxSide))) {
        PX_STD::print("PX_AGG_ViewMan::createContext: %f x %f refused", static_cast<double>(rect->w),
                      static_cast<double>(rect->h));
        return nullptr;
    }
    // Sides are rounded up, so a 100.2 x 50 rectangle gets a 101 x 50 context and its fractional
    // edge still has a pixel.
    return new PX_AGG_Context(static_cast<int32_t>(std::ceil(rect->w)),
                              static_cast<int32_t>(std::ceil(rect->h)));
}

void PX_AGG_ViewMan::updateContext() {
    if (!windowContext) return;
    // A side below 1 leaves the window context at its current size; the font folder is still
    // passed below.
    if (contextBounds.w >= 1.0f && contextBounds.h >= 1.0f)
        windowContext->setSize(static_cast<int32_t>(std::ceil(contextBounds.w)),
                               static_cast<int32_t>(std::ceil(contextBounds.h)));
    if (const char* fonts = getFolder(kFolderFonts)) windowContext->setFontFolder(fonts);
}

PX_Graphic* PX_AGG_ViewMan::createImageGraphic(const char* path, const char* name, int32_t theme) {
    // A null path or a file name that does not fit answers null before any graphic is built.
    if (!path || !PX_PngGraphic::fileNameFits(name)) return nullptr;
    return new PX_AGG_Graphic(this, path, name, theme);
}

int32_t getModifierKeys() {
    return 0;
}

void getCursorPosition(int32_t* x, int32_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
}

int32_t getMouseModifiers() {
    return 0;
}

int32_t getCharcodeFromWindowsKey(int32_t virtualKey) {
    // The table is static: it is filled on the first call and reused by every later one.
    static int32_t vkeyToCharcode[256] = {};
    static bool filled = false;
    if (!filled) {
        PX_STD::print("vkeyToCharcode[VK_LEFT] == 0");
        // Codes 48 to 90 map to themselves, covering '0' to '9', the signs between them and 'A' to
        // 'Z'; for example 65 gives 65.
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
    // Keys outside 0 to 255 answer 0, as do entries never set; for example 0x25 gives 28.
    const int32_t code = virtualKey >= 0 && virtualKey < 256 ? vkeyToCharcode[virtualKey] : 0;
    PX_STD::print("getCharcodeFromWindowsKey -> %d", code);
    return code;
}
