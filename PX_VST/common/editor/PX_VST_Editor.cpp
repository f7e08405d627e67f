/*
 * Runs the VST 2.4 editor on X11. open builds the bridge, the view manager and the child window in
 * that order, sizes them from the skin and shows the current program's name, and close tears them
 * down in reverse. idle, which the host calls repeatedly, pumps the window's events and runs the
 * view manager's tick once kTimerPeriodMs has passed. Keys, wheel turns and clicks are turned into
 * the view manager's codes and coordinates, with the buttons and modifier bits read from X. The
 * host's entry points catch every exception and report failure instead of throwing.
 */
#include "PX_VST/common/editor/PX_VST_Editor.h"
#include "PX_VST/common/PX_AdapterCommon.h"

#include "PX_VST/common/editor/PX_EditorSupport.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <X11/Xlib.h>

#include <cstring>

namespace PX_VST2 {

namespace {

// Virtual keys 0 to 57 of the host's keys: escape, the arrows, delete and F1 to F5.
constexpr int32_t keyOfVirtual(int32_t virt) {
    // Any code not listed gives 0, which onKeyDown treats as a key the editor does not use, so the
    // host keeps it.
    switch (virt) {
    case 6: // escape
        return 27;
    case 11: // left
        return 28;
    case 12: // up
        return 30;
    case 13: // right
        return 29;
    case 14: // down
        return 31;
    case 22: // delete
        return 8;
    case 40: // F1 to F5
        return 103;
    case 41:
        return 99;
    case 42:
        return 115;
    case 43:
        return 105;
    case 44:
        return 104;
    default:
        return 0;
    }
}

// The host's text the bridge hands out; nothing fills it.
char hostText[64] = {};

int16_t toShort(float value) {
    // Out-of-range values become 0 rather than being converted: 900.0 gives 900 and 40000.0 gives
    // 0. NaN fails both comparisons and also gives 0.
    return value >= -32768.0f && value <= 32767.0f ? static_cast<int16_t>(value) : 0;
}

} // namespace

PX_VST_EditorBase* PX_VST_Editor::create(PX_VST_Edit* effect) {
    return new PX_VST_Editor(effect);
}

PX_VST_Editor::PX_VST_Editor(PX_VST_Edit* owner) : effect(owner) {}

PX_VST_Editor::~PX_VST_Editor() {
    close();
}

bool PX_VST_Editor::getRect(ERect** out) {
    PX_STD::print("PX_VST_Editor::getRect %d x %d", rect.right, rect.bottom);
    // A null out pointer returns false without touching savedRect.
    if (!out) return false;
    *out = &rect;
    savedRect = rect;
    return true;
}

bool PX_VST_Editor::open(void* parent) {
    try {
        // An exception from a half-built open is caught, and close releases whatever was already
        // made, so the host only ever sees false.
        return openEditor(parent);
    } catch (...) {
        PX_STD::print("PX_VST_Editor::open failed");
        close();
        return false;
    }
}

bool PX_VST_Editor::openEditor(void* parent) {
    if (openFlag) close(); // a host that opens twice gets one editor
    systemWindow = parent;
    PX_STD::print("PX_VST_Editor::open");
    PX_AudioMan* core = effect ? effect->getCore() : nullptr;
    // This returns before anything is built, and it clears systemWindow so that no stale parent is
    // reported.
    if (!parent || !core) {
        PX_STD::print("PX_VST_Editor::open: no parent window or no core");
        systemWindow = nullptr;
        return false;
    }
    // The bridge is made first because the view manager is given its pointer. The product
    // formatters are installed before the view manager exists.
    viewInterface = std::make_unique<PX_VST_View_Interface>(effect, this);
    PX_ProductFormatters::install(); // the product skin names the product's formatters
    viewMan = std::make_unique<PX_AGG_ViewMan>(viewInterface.get(), 0, this, parent);
    // A copy taken whole: blocks running meanwhile may change the reported latency.
    const PX_PluginInfo info = PX_AdapterCommon::copyPluginInfo(*core);
    PX_EditorSupport::setResourceFolders(*viewMan, info);
    viewMan->setPluginInfo(&info);
    PX_STD::print("Before ViewMan->initialize()");
    PX_Rect bounds{0.0f, 0.0f, static_cast<float>(kStartWidth), static_cast<float>(kStartHeight)};
    // initialize may overwrite bounds with the skin's size, and that size, not kStartWidth x
    // kStartHeight, is what the rectangle and the window then take. For example, with rect.left 0
    // and a skin of 920 x 680, rect ends at right 920 and bottom 680.
    viewMan->initialize(&bounds);
    PX_STD::print("After ViewMan->initialize()");
    const int32_t width = static_cast<int32_t>(bounds.w);
    const int32_t height = static_cast<int32_t>(bounds.h);
    rect.right = static_cast<int16_t>(rect.left + width);
    rect.bottom = static_cast<int16_t>(rect.top + height);

    PX_STD::print("NEW WINDOW");
    window = PX_EditorSupport::openWindow(
        width, height, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)), viewMan.get());
    if (!window) {
        // With no window, close deletes the view manager and the bridge made above, so open leaves
        // nothing behind.
        close();
        return false;
    }
    PX_STD::print("created.");

    char name[PX_VST_base::kProgramNameSize] = {};
    effect->copyProgramName(name);
    // The forced terminator keeps strcmp inside the buffer even if the effect filled all of it.
    name[sizeof name - 1] = 0;
    // The name "..." is treated like "initialize" and goes to the bridge as the preset name. Any
    // other name is announced as a changed preset and redrawn.
    if (std::strcmp(name, "...") == 0) PX_STD::Strncpy(name, "initialize", sizeof name);
    if (std::strcmp(name, "initialize") == 0) {
        viewInterface->externSetPresetName(name);
    } else {
        viewInterface->presentPresetChanged();
        viewMan->presetNameChanged();
    }
    sizeWindow(width, height);
    PX_STD::print("/ PX_VST_Editor::open");
    openFlag = true;
    // lastTick is set here so that the first tick comes one period after the editor opens.
    lastTick = std::chrono::steady_clock::now();
    return true;
}

void PX_VST_Editor::close() {
    try {
        // The window first: it is the view manager's; the bridge last, the view manager calls it
        // while it goes.
        window.reset();
        viewMan.reset();
        viewInterface.reset();
    } catch (...) {
        PX_STD::print("PX_VST_Editor::close: clean-up failed");
    }
    // These lines run even when a reset threw, so isOpen reports false afterwards.
    systemWindow = nullptr;
    openFlag = false;
    PX_STD::print("closed editor.");
}

void PX_VST_Editor::idle() {
    try {
        if (!window) return;
        window->processEvents();
        const auto now = std::chrono::steady_clock::now();
        // Ticks are paced by steady_clock, not by how often idle is called. For example, with a 25
        // ms period and a host that calls idle every 10 ms, a tick runs on about every third call.
        if (now - lastTick >= std::chrono::milliseconds(PX_WindowsWindow::kTimerPeriodMs)) {
            lastTick = now;
            idleTick();
        }
    } catch (...) {
        PX_STD::print("PX_VST_Editor::idle failed");
    }
}

void PX_VST_Editor::idleTick() {
    // The counter starts at kFirstTick and counts every tick, including ticks that run while no
    // view manager exists.
    ++tickCounter;
    if (viewMan) viewMan->idle();
}

int32_t PX_VST_Editor::keyFromVstKey(const VstKeyCode& key) {
    // For example, virt 6 maps through the table to 27, while virt 60 passes key.character through
    // unchanged.
    return key.virt <= kLastTableKey ? keyOfVirtual(key.virt) : key.character;
}

bool PX_VST_Editor::onKeyDown(VstKeyCode& key) {
    try {
        const int32_t code = keyFromVstKey(key);
        // A code of 0 never reaches the view manager. Returning false lets the host handle the
        // key.
        if (code != 0 && handleKeyEvent(code, 0)) {
            PX_STD::print("key handled by navo plugin");
            return true;
        }
        PX_STD::print(
            "navo plugin doesn't use key, returns false (VST) or jumps to default key handler (WindowProc)");
    } catch (...) {
        PX_STD::print("PX_VST_Editor::onKeyDown failed");
    }
    return false;
}

bool PX_VST_Editor::handleKeyEvent(int32_t key, int32_t modifiers) {
    // Before open and after close there is no view manager, so the key is reported as unused.
    if (!viewMan) return false;
    PX_STD::print("PX_VST_Editor::handleKeyEvent %d", key);
    return viewMan->handleKeyEvent(key, modifiers);
}

bool PX_VST_Editor::queryPointer(int32_t& x, int32_t& y, unsigned int& mask) {
    if (!window || !window->getDisplay() || !window->isOpen()) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    mask = 0;
    // XQueryPointer returns False when the pointer is on another screen. windowX and windowY are
    // relative to the child window, which is the space the view manager draws in.
    if (!XQueryPointer(window->getDisplay(), window->getWindow(), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &mask))
        return false; // the pointer is on another screen
    x = windowX;
    y = windowY;
    return true;
}

bool PX_VST_Editor::onWheel(float distance) {
    try {
        int32_t x = 0, y = 0;
        unsigned int mask = 0;
        // The wheel needs the pointer's place; without it the event is left to the host.
        if (!viewMan || !queryPointer(x, y, mask)) return false;
        viewMan->handleMouseWheel({static_cast<float>(x), static_cast<float>(y)},
                                  PX_WindowsWindow::modifierKeysFromState(mask), distance);
        return true;
    } catch (...) {
        PX_STD::print("PX_VST_Editor::onWheel failed");
        return false;
    }
}

bool PX_VST_Editor::mouseEvent(int32_t x, int32_t y) {
    PX_STD::print("mouse");
    if (!viewMan) return false;
    int32_t px = 0, py = 0;
    unsigned int mask = 0;
    // The result is ignored. If the query fails, mask stays 0, so the click goes on with no
    // buttons or modifiers. The position always comes from the arguments.
    queryPointer(px, py, mask);
    return viewMan->handleMouseDown({static_cast<float>(x), static_cast<float>(y)},
                                    PX_WindowsWindow::modifiersFromState(mask, 0));
}

void PX_VST_Editor::redrawAll(const ERect* area) {
    if (!viewMan || !area) return;
    // The ERect edges become an origin and a size: left 10, top 20, right 110 and bottom 70 give
    // (10, 20, 100, 50).
    const PX_Rect r{static_cast<float>(area->left), static_cast<float>(area->top),
                    static_cast<float>(area->right - area->left),
                    static_cast<float>(area->bottom - area->top)};
    viewMan->invalidate(&r);
}

bool PX_VST_Editor::sizeWindow(int32_t width, int32_t height) {
    // The rectangle is updated before the host is asked, so getRect reports the new size even if
    // the host refuses.
    rect.right = toShort(static_cast<float>(rect.left) + static_cast<float>(width));
    rect.bottom = toShort(static_cast<float>(rect.top) + static_cast<float>(height));
    if (viewMan) viewMan->invalidate(nullptr);
    bool agreed = false;
    // Only an answer of exactly 1 from canHostDo counts as the host being able to resize.
    const bool hostResizes = effect && effect->canHostDo("sizeWindow") == 1;
    if (hostResizes) {
        agreed = effect->sizeWindow(width, height);
        if (agreed && window) window->setSize(width, height);
        PX_AudioMan* core = effect->getCore();
        const char* hostName = core ? core->getHostName() : nullptr;
        // A host with no name returns here as well. Only the host whose name matches the literal
        // goes on to the child-only resize after its own attempt.
        if (!hostName || std::strcmp(hostName, "Orion") != 0) return agreed;
    }
    // The host cannot resize its window (or resizes it wrongly): the child takes the size alone.
    if (window && width > 0 && height > 0) window->resizeWithFrames(width, height);
    return agreed;
}

void* PX_VST_Editor::getEditorWindowHandle() {
    // The X window id is cast to a pointer. The result is null while no window exists or the
    // display is not open.
    return window && window->isOpen() ? reinterpret_cast<void*>(static_cast<uintptr_t>(window->getWindow()))
                                      : nullptr;
}

const char* PX_VST_Editor::getHostText() {
    return hostText;
}

} // namespace PX_VST2
