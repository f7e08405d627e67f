/*
 * Bridges a VST 3 IPlugView to an X11 editor (PX_AGG_ViewMan) drawn in a window embedded in the
 * host's parent window. getSize or attached builds the editor through prepareEditor to learn its
 * own size; attached then opens the window, asks the frame for the editor's size when it differs
 * from what the host holds, and registers a timer and the window's connection descriptor with the
 * host's run loop. The timer and descriptor callbacks move processor marks and X events into the
 * editor on the UI thread. Edits made in the editor go to the core and, for published parameters,
 * to the host's component handler. removed, detachProcessor and the destructor all tear down
 * through closeEditor, and the reference count decides when the object deletes itself.
 */
#include "PX_VST3/editor/PX_VST3_ViewInterface.h"
#include "PX_VST/common/PX_AdapterCommon.h"

#include "PX_VST/common/editor/PX_EditorSupport.h"
#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PX_VST3/PX_VST3_Processor.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <string>

namespace PX_VST3 {

namespace {

// The VST 3 virtual key codes the editor knows.
constexpr int16_t kKeyEscape = 6;
constexpr int16_t kKeySpace = 7;
constexpr int16_t kKeyLeft = 11;
constexpr int16_t kKeyUp = 12;
constexpr int16_t kKeyRight = 13;
constexpr int16_t kKeyDown = 14;
constexpr int16_t kKeyF1 = 40;
// Key codes from 128 up become character codes by subtracting 80: code 145 gives 65.
constexpr int16_t kFirstAscii = 128;
constexpr int16_t kAsciiOffset = 80;
// Indexed by key code minus kKeyF1, so only F1 to F5 map; codes past the table fall through to 0.
constexpr char kFunctionKeys[] = {'g', 'c', 's', 'i', 'h'}; // F1 to F5

// The VST 3 modifier bits.
constexpr int16_t kShiftKey = 1 << 0;
// modifiersFromHost folds Command and Control into one editor bit.
constexpr int16_t kAlternateKey = 1 << 1;
constexpr int16_t kCommandKey = 1 << 2;
constexpr int16_t kControlKey = 1 << 3;

// A parameter whose flags keep it out of the values an editor gets back after a restore.
constexpr uint32_t kNotRestoredFlags =
    PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState | PX_ParamFlag::Hidden;

} // namespace

PX_VST3_EditorBridge* PX_VST3_ViewInterface::create(PX_VST3_Processor* processor) {
    return new PX_VST3_ViewInterface(processor);
}

// The nested handlers need this back-pointer before registerWithRunLoop hands them to the run
// loop, or their callbacks could not reach the view.
PX_VST3_ViewInterface::PX_VST3_ViewInterface(PX_VST3_Processor* owner) : processor(owner) {
    timerHandler.view = this;
    eventHandler.view = this;
}

// closeEditor runs first, so the run loop stops calling in before window and editor go; the
// processor is told next so it stops pointing here, and the frame reference is dropped last.
// Exceptions are swallowed so the destructor never throws.
PX_VST3_ViewInterface::~PX_VST3_ViewInterface() {
    try {
        closeEditor();
        if (processor) processor->editorBridgeGone(this);
        if (frame) frame->release();
        frame = nullptr;
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::~PX_VST3_ViewInterface: clean-up failed");
    }
}

//--- FUnknown --------------------------------------------------------------------------------------

tresult PX_VST3_ViewInterface::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    // Only FUnknown and IPlugView are answered; any other iid gets kNoInterface with *object left
    // null.
    if (!FUnknown::iid.matches(iid) && !IPlugView::iid.matches(iid)) return kNoInterface;
    *object = static_cast<IPlugView*>(this);
    addRef();
    return kResultOk;
}

uint32_t PX_VST3_ViewInterface::addRef() {
    // fetch_add yields the count before the increment, so the answer is the new count: from 2 it
    // returns 3.
    const int32_t before = referenceCount.fetch_add(1);
    PX_STD::print("PX_VST3_ViewInterface::addRef() at count=%d", before);
    return static_cast<uint32_t>(before + 1);
}

uint32_t PX_VST3_ViewInterface::release() {
    int32_t count = referenceCount.load();
    PX_STD::print("PX_VST3_ViewInterface::release() at count=%d", count);
    // The compare-exchange loop never takes the count below zero: a release at zero is ignored and
    // deletes nothing.
    do {
        if (count <= 0) {
            PX_STD::print("PX_VST3_ViewInterface::release: released more often than held; ignored");
            return 0;
        }
    } while (!referenceCount.compare_exchange_weak(count, count - 1));
    if (count - 1 > 0) return static_cast<uint32_t>(count - 1);
    // The last reference deletes the view; nothing may touch its members after this.
    delete this;
    return 0;
}

tresult PX_VST3_ViewInterface::TimerHandler::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    // The nested timer handler answers only FUnknown and ITimerHandler, and hands out itself
    // rather than the view.
    if (!FUnknown::iid.matches(iid) && !ITimerHandler::iid.matches(iid)) return kNoInterface;
    *object = static_cast<ITimerHandler*>(this);
    addRef();
    return kResultOk;
}

tresult PX_VST3_ViewInterface::EventHandler::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!FUnknown::iid.matches(iid) && !IEventHandler::iid.matches(iid)) return kNoInterface;
    *object = static_cast<IEventHandler*>(this);
    addRef();
    return kResultOk;
}

//--- IPlugView -------------------------------------------------------------------------------------

tresult PX_VST3_ViewInterface::isPlatformTypeSupported(FIDString type) {
    // Only the X11 embed window type is supported; a null type is refused.
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PX_VST3_ViewInterface::attached(void* parent, FIDString type) {
    try {
        PX_STD::print("PX_VST3_ViewInterface::attached");
        // Unlike isPlatformTypeSupported, a null type passes here and is taken as X11.
        if (type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0) {
            PX_STD::print("PX_VST3_ViewInterface::attached: platform type '%s' refused", type);
            return kResultFalse;
        }
        PX_AudioMan* core = getAudioMan();
        if (!parent || !core) {
            PX_STD::print("PX_VST3_ViewInterface::attached: no parent window or no core");
            return kResultFalse;
        }
        // A second attach without removed drops the old registration, window and editor first.
        if (window) closeEditor(); // attached twice without removed: start afresh
        // The host passes the X11 window ID in the pointer's value, not as an address.
        const auto parentWindow = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
        // The size last answered to the host, kept before prepareEditor below can overwrite width
        // and height.
        const int32_t answeredWidth = static_cast<int32_t>(width),
                      answeredHeight = static_cast<int32_t>(height);
        if (!editor) {
            // The host did not ask the size first: the editor's own is asked of the frame below.
            if (!prepareEditor()) return kResultFalse;
        }
        editor->setParentWindow(parent);
        const int32_t editorWidth = static_cast<int32_t>(editorSize.w),
                      editorHeight = static_cast<int32_t>(editorSize.h);
        window = PX_EditorSupport::openWindow(editorWidth, editorHeight, parentWindow, editor.get());
        if (!window) {
            closeEditor();
            return kResultFalse;
        }
        // When the host holds 800 x 600 and the editor wants 900 x 700, width and height go back
        // to 800 x 600 so resizeEditor sees the difference and asks the frame for 900 x 700.
        if (editorWidth != answeredWidth || editorHeight != answeredHeight) {
            width = static_cast<float>(answeredWidth);
            height = static_cast<float>(answeredHeight);
            resizeEditor(editorWidth, editorHeight);
        }
        // Registration comes after the window exists, because the event handler is bound to the
        // window's connection descriptor.
        registerWithRunLoop();
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::attached failed");
        // Whatever part of the editor was built before the throw is torn down.
        closeEditor();
        return kResultFalse;
    }
}

tresult PX_VST3_ViewInterface::removed() {
    try {
        PX_STD::print("PX_VST3_ViewInterface::removed (win)");
        closeEditor();
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::removed failed");
    }
    // kResultOk is answered even when the clean-up threw.
    return kResultOk;
}

tresult PX_VST3_ViewInterface::onKeyDown(TChar, int16_t keyCode, int16_t modifiers) {
    try {
        if (!editor) return kResultFalse;
        // An unmapped key reaches the editor as 0; kResultTrue only when the editor handled it, so
        // the host may pass other keys on.
        return editor->handleKeyEvent(keyFromVirtualKey(keyCode), modifiersFromHost(modifiers))
                   ? kResultTrue
                   : kResultFalse;
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::onKeyDown failed");
        return kResultFalse;
    }
}

tresult PX_VST3_ViewInterface::getSize(ViewRect* size) {
    PX_STD::print("tresult PLUGIN_API PX_VST3_ViewInterface::getSize(Steinberg::ViewRect* Rect)");
    if (!size) return kInvalidArgument;
    // The first call builds the editor so the answer is the editor's own size; if building throws,
    // the previous position and size are answered.
    if (!window && !editor) {
        try {
            prepareEditor();
        } catch (...) {
            PX_STD::print("PX_VST3_ViewInterface::getSize: the editor could not be built");
            editor.reset();
        }
    }
    size->left = static_cast<int32_t>(x);
    size->top = static_cast<int32_t>(y);
    size->right = static_cast<int32_t>(x + width);
    size->bottom = static_cast<int32_t>(y + height);
    return kResultOk;
}

tresult PX_VST3_ViewInterface::onSize(ViewRect* newSize) {
    try {
        if (!newSize) return kInvalidArgument;
        PX_STD::print("onSize. %d %d %d %d", newSize->left, newSize->right, newSize->top, newSize->bottom);
        // The width and height are taken in 64 bits so right minus left cannot overflow: left
        // -2147483648 and right 2147483647 give 4294967295, which is refused.
        const int64_t w = static_cast<int64_t>(newSize->right) - newSize->left;
        const int64_t h = static_cast<int64_t>(newSize->bottom) - newSize->top;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) {
            PX_STD::print("PX_VST3_ViewInterface::onSize: empty or inverted rectangle ignored");
            return kInvalidArgument;
        }
        x = static_cast<float>(newSize->left);
        y = static_cast<float>(newSize->top);
        width = static_cast<float>(w);
        height = static_cast<float>(h);
        // Only the answered size and the window change here; editorSize keeps the editor's own
        // request.
        setWindowSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::onSize failed");
        return kInternalError;
    }
}

tresult PX_VST3_ViewInterface::setFrame(IPlugFrame* newFrame) {
    // The new frame is referenced before the old one is released, so setting the same frame again
    // never drops it to zero.
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
    return kResultOk;
}

//--- the bridge ------------------------------------------------------------------------------------

void PX_VST3_ViewInterface::resizeEditor(int32_t newWidth, int32_t newHeight) {
    // A zero or negative request changes nothing.
    if (newWidth <= 0 || newHeight <= 0) return;
    editorSize.w = static_cast<float>(newWidth);
    editorSize.h = static_cast<float>(newHeight);
    // A host compares the request with getSize inside resizeView and calls onSize when they
    // differ: getSize keeps answering the old size until then.
    if (frame && (newWidth != static_cast<int32_t>(width) || newHeight != static_cast<int32_t>(height))) {
        ViewRect rect{0, 0, newWidth, newHeight};
        if (frame->resizeView(this, &rect) != kResultTrue) {
            PX_STD::print("PX_VST3_ViewInterface: the frame refused %d x %d", newWidth, newHeight);
            return;
        }
        // When the host called onSize inside resizeView, width, height and the window are set
        // already and the same work is not repeated.
        if (static_cast<int32_t>(width) == newWidth && static_cast<int32_t>(height) == newHeight) return;
    }
    width = static_cast<float>(newWidth);
    height = static_cast<float>(newHeight);
    setWindowSize(newWidth, newHeight);
}

PX_AudioMan* PX_VST3_ViewInterface::getAudioMan() {
    return processor ? processor->getCore() : nullptr;
}

bool PX_VST3_ViewInterface::isAutomatable(const ::ParameterInfo* info) const {
    // A parameter reaches the host only when published with a non-negative index and not of the
    // complex kind.
    return info && (info->flags & PX_ParamFlag::Published) && info->publishedIndex >= 0 &&
           info->getKind() != k_complex;
}

void PX_VST3_ViewInterface::view_setParameter(int32_t index, const float* value) {
    const ::ParameterInfo* info = writeToCore(index, value, "PX_VST3_ViewInterface");
    // When the core write yields no parameter, neither the host nor the base class hears of the
    // change.
    if (!info) return;
    IComponentHandler* handler = processor ? processor->getComponentHandler() : nullptr;
    // The host gets the value in its 0 to 1 range, converted by NavoParameter, under the published
    // index as parameter ID.
    if (handler && isAutomatable(info))
        handler->performEdit(static_cast<ParamID>(info->publishedIndex),
                             NavoParameter(*info).toNormalized(*value));
    // The base class is told whether or not the host was.
    PX_View_Interface::view_setParameter(index, value);
}

void PX_VST3_ViewInterface::touchParameter(int32_t index, bool begin) {
    const ::ParameterInfo* info = getParameterInfo(index, false);
    IComponentHandler* handler = processor ? processor->getComponentHandler() : nullptr;
    // beginEdit and endEdit bracket a gesture; without a handler or for a parameter the host does
    // not know, nothing is sent.
    if (!handler || !isAutomatable(info)) return;
    if (begin)
        handler->beginEdit(static_cast<ParamID>(info->publishedIndex));
    else
        handler->endEdit(static_cast<ParamID>(info->publishedIndex));
}

void PX_VST3_ViewInterface::nativePresetChanged(const char*) {
    PX_STD::print("PX_VST3_ViewInterface::nativePresetChanged");
    presentPresetChanged();
}

void PX_VST3_ViewInterface::presentPresetChanged() {
    // The flag swallows exactly one notification and then clears itself.
    if (ignorePresetNotification) {
        // A preset the editor loaded itself: it has named it already.
        ignorePresetNotification = false;
        return;
    }
    // "name.extension" of the state; a later '.' ends the extension.
    const std::string stored = readTextParameter(findCoreParameter("PFile")).substr(0, 255);
    // A name of 4 characters or fewer is skipped: "a.fx" names no preset. With no '.', npos makes
    // the whole text the name.
    if (stored.size() > 4) {
        const std::size_t dot = stored.find('.');
        const std::string name = stored.substr(0, dot);
        const std::string extension = storedExtension(stored, dot);
        PX_STD::print("PX_VST3_ViewInterface::presentPresetChanged %s %s", name.c_str(), extension.c_str());
        setCurrentPreset(name.c_str(), extension.c_str(), nullptr);
    }
    // The editor refreshes and hears of the name change even when no name was set.
    if (PX_ViewManBase* viewManager = getViewMan()) {
        viewManager->requestRefresh();
        viewManager->presetNameChanged();
    }
}

void PX_VST3_ViewInterface::setStateInfo(const char* data, int32_t size, const char* listName,
                                         PresetListItem*) {
    PX_STD::print("PX_VST3_ViewInterface::setStateInfo called! inModuleName %s", listName ? listName : "");
    // The controls are refreshed only when the core took the state.
    if (!restoreCoreState(data, size, listName)) return;
    // Every control shows the restored value.
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        const ::ParameterInfo* info = getParameterInfo(i, false);
        // Meters and parameters flagged out of presets, out of state or hidden keep what they
        // show.
        if (!info || info->getKind() == k_meter || (info->flags & kNotRestoredFlags)) continue;
        if (const float* value = getParameterValueAddress(i)) {
            const float current = *value; // the holder is shared with the next read
            extern_setParameter(i, &current, false);
        }
    }
}

void* PX_VST3_ViewInterface::getWindowHandle() {
    // The X11 window ID goes back into a pointer's value; null while no window is open.
    return window && window->isOpen() ? reinterpret_cast<void*>(static_cast<uintptr_t>(window->getWindow()))
                                      : nullptr;
}

void PX_VST3_ViewInterface::detachProcessor() {
    try {
        // The editor is closed before the processor pointer goes, so later calls find no core and
        // no component handler.
        closeEditor();
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::detachProcessor: clean-up failed");
    }
    processor = nullptr;
}

//--- own -------------------------------------------------------------------------------------------

void PX_VST3_ViewInterface::setWindowSize(int32_t newWidth, int32_t newHeight) {
    // Without a window, or for a non-positive size, nothing is resized.
    if (window && newWidth > 0 && newHeight > 0) window->setSize(newWidth, newHeight);
}

int32_t PX_VST3_ViewInterface::keyFromVirtualKey(int16_t keyCode) {
    // Codes from 128 up are taken first, before the named keys below.
    if (keyCode >= kFirstAscii) return keyCode - kAsciiOffset;
    switch (keyCode) {
    case kKeySpace:
        return ' ';
    case kKeyEscape:
        return 0x1B;
    case kKeyLeft:
        return 0x1C;
    case kKeyUp:
        return 0x1E;
    case kKeyRight:
        return 0x1D;
    case kKeyDown:
        return 0x1F;
    default:
        break;
    }
    if (keyCode >= kKeyF1 && keyCode < kKeyF1 + static_cast<int16_t>(sizeof kFunctionKeys))
        return kFunctionKeys[keyCode - kKeyF1];
    return 0;
}

int32_t PX_VST3_ViewInterface::modifiersFromHost(int16_t modifiers) {
    int32_t bits = 0;
    // Shift gives bit 1, Alternate bit 8, Command or Control bit 4: Shift with Control gives 5.
    if (modifiers & kShiftKey) bits |= 1;
    if (modifiers & kAlternateKey) bits |= 8;
    if (modifiers & (kCommandKey | kControlKey)) bits |= 4;
    return bits;
}

void PX_VST3_ViewInterface::onTimer() {
    // inTimer refuses a tick that re-enters while one runs; it is cleared after the catch so a
    // throw cannot leave it set.
    if (!window || inTimer) return;
    inTimer = true;
    try {
        // What the audio thread (or any other) changed reaches the controls here, on the UI
        // thread, before the tick draws.
        if (processor) processor->deliverEditorMarks();
        // Events Xlib has read already wake no file descriptor: the tick takes them too.
        window->processEvents();
        window->onTimer();
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::onTimer failed");
    }
    inTimer = false;
}

void PX_VST3_ViewInterface::onFDIsSet(int fd) {
    try {
        // Only the window's own connection descriptor wakes event processing; any other descriptor
        // is ignored.
        if (window && fd == window->getConnectionNumber()) window->processEvents();
    } catch (...) {
        PX_STD::print("PX_VST3_ViewInterface::onFDIsSet failed");
    }
}

void PX_VST3_ViewInterface::registerWithRunLoop() {
    // Registration needs a frame and happens once; a second call while registered does nothing.
    if (!frame || runLoop) return;
    void* found = nullptr;
    // The run loop found here is held until unregisterFromRunLoop releases it.
    if (frame->queryInterface(reinterpret_cast<const char*>(IRunLoop::iid.bytes), &found) != kResultOk ||
        !found) {
        PX_STD::print("PX_VST3_ViewInterface: the host's frame has no run loop; the editor is not driven");
        return;
    }
    runLoop = static_cast<IRunLoop*>(found);
    if (runLoop->registerTimer(&timerHandler, PX_WindowsWindow::kTimerPeriodMs) != kResultOk)
        PX_STD::print("PX_VST3_ViewInterface: the run loop refused the timer");
    // A refused timer does not stop the descriptor from being registered, and without a window
    // only the timer is registered.
    const int fd = window ? window->getConnectionNumber() : -1;
    if (fd >= 0 && runLoop->registerEventHandler(&eventHandler, fd) != kResultOk)
        PX_STD::print("PX_VST3_ViewInterface: the run loop refused the connection %d", fd);
}

void PX_VST3_ViewInterface::unregisterFromRunLoop() {
    if (!runLoop) return;
    // runLoop is cleared before unregistering, so a call that comes back in here finds nothing to
    // undo.
    IRunLoop* loop = runLoop;
    runLoop = nullptr;
    loop->unregisterTimer(&timerHandler);
    loop->unregisterEventHandler(&eventHandler);
    loop->release();
}

bool PX_VST3_ViewInterface::prepareEditor() {
    // A second call keeps the editor that exists.
    if (editor) return true;
    PX_AudioMan* core = getAudioMan();
    if (!core) return false;
    PX_ProductFormatters::install(); // the product skin names the product's formatters
    // The new editor reads every value as it starts: what was marked before is shown already.
    if (processor) processor->clearEditorMarks();
    editor = std::make_unique<PX_AGG_ViewMan>(this, 0, static_cast<IPlugView*>(this), nullptr);
    // A copy taken whole: blocks running meanwhile may change the reported latency.
    const PX_PluginInfo info = PX_AdapterCommon::copyPluginInfo(*core);
    editor->setPluginInfo(&info);
    PX_EditorSupport::setResourceFolders(*editor, info);
    PX_Rect bounds{0.0f, 0.0f, static_cast<float>(PX_EditorSupport::kDefaultWidth),
                   static_cast<float>(PX_EditorSupport::kDefaultHeight)};
    editor->initialize(&bounds);
    // The negated tests also catch a NaN width or height, which fails every comparison.
    if (!(bounds.w >= 1.0f) || !(bounds.h >= 1.0f)) {
        PX_STD::print("PX_VST3_ViewInterface: the editor has no size (%f x %f); the default stands",
                      static_cast<double>(bounds.w), static_cast<double>(bounds.h));
        bounds.w = static_cast<float>(PX_EditorSupport::kDefaultWidth);
        bounds.h = static_cast<float>(PX_EditorSupport::kDefaultHeight);
    }
    // The editor's own size and the size answered to the host start out the same.
    editorSize = bounds;
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
    return true;
}

void PX_VST3_ViewInterface::closeEditor() {
    // Run-loop callbacks stop before the window goes, and the window, which was opened with the
    // editor, goes before the editor; detachViewMan runs only when an editor existed.
    unregisterFromRunLoop();
    window.reset();
    if (editor) {
        editor.reset();
        detachViewMan();
    }
}

} // namespace PX_VST3
