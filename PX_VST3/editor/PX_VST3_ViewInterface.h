// PX_VST3_ViewInterface: the VST 3 editor, the IPlugView the host embeds in an X11 window
// ("X11EmbedWindowID") and at the same time the editor's bridge to the core. attached builds the
// view manager and the child window in the host's window and hands the window's 25 ms tick and
// its display connection to the host's run loop (Linux::IRunLoop, asked of the plug frame);
// removed takes them back and deletes both. Edits of automatable parameters go to the host's
// component handler as begin, perform and end edit under their published numbers. Values the
// audio thread changed (host automation, group members' writes) reach the controls on the 25 ms
// tick, through the processor's marks; nothing of the editor is touched from the audio thread.
// The host owns the view through its reference count (1 at creation); the processor keeps it
// until its last release and lets go of it when the processor goes first. Nothing is thrown to
// the host: every host entry catches. editor thread only (the host's UI thread).
#pragma once

#include "PX_VST3/PX_VST3_EditorBridge.h"
#include "PX_View/render/PX_Rect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class PX_AGG_ViewMan;
class PX_WindowsWindow;

namespace PX_VST3 {

class PX_VST3_Processor;

class PX_VST3_ViewInterface : public PX_VST3_EditorBridge {
public:
    // The maker the module registers with PX_VST3_Processor::setEditorFactory.
    static PX_VST3_EditorBridge* create(PX_VST3_Processor* processor);

    explicit PX_VST3_ViewInterface(PX_VST3_Processor* processor);
    ~PX_VST3_ViewInterface() override;

    //--- FUnknown ------------------------------------------------------------------------------------
    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override;
    // At a count of 0 (a host releasing more than it holds) logs and answers 0.
    uint32_t release() override;

    //--- IPlugView -----------------------------------------------------------------------------------
    // kResultTrue for "X11EmbedWindowID" only.
    tresult isPlatformTypeSupported(FIDString type) override;
    // parent: the host's X11 window id. Builds the editor (unless getSize built it already), opens
    // the window at the editor's size, asks the frame for that size when the host was told
    // another, and registers the timer and the connection with the frame's run loop.
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) override;
    tresult onKeyUp(TChar, int16_t, int16_t) override { return kResultOk; }
    // The view's size as the host knows it. Before attached it builds the editor, so that the
    // answer is the size the editor will have.
    tresult getSize(ViewRect* size) override;
    // The host's resize: the answer of getSize and the window follow.
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool) override { return kResultOk; }
    // Keeps the frame (a reference taken); it comes before attached.
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    //--- the bridge ----------------------------------------------------------------------------------
    // Asks the frame to resize this view while getSize still answers the old size (hosts compare
    // the two); the answer changes when the host calls onSize, or when the frame agreed without it.
    // Without a frame the view and the window take the size at once.
    void resizeEditor(int32_t width, int32_t height) override;
    PX_AudioMan* getAudioMan() override;
    void view_setParameter(int32_t index, const float* value) override;
    void touchParameter(int32_t index, bool begin) override;
    void nativePresetChanged(const char* name) override;
    void presentPresetChanged() override;
    void setStateInfo(const char* data, int32_t size, const char* listName, PresetListItem* item) override;
    void* getWindowHandle() override;
    void detachProcessor() override;

    //--- own -----------------------------------------------------------------------------------------
    void setWindowSize(int32_t width, int32_t height);
    // The framework's key of a VST 3 virtual key code: codes 128 and above are ASCII + 80, space,
    // escape and the arrows, F1 to F5 ('g', 'c', 's', 'i', 'h'); 0 for any other.
    static int32_t keyFromVirtualKey(int16_t keyCode);
    // The framework's modifier bits of the VST 3 modifiers: shift 1, alternate 8, command and
    // control 4.
    static int32_t modifiersFromHost(int16_t modifiers);
    // The run loop's calls (the tests call them as a run loop would).
    void onTimer();
    void onFDIsSet(int fd);

    PX_AGG_ViewMan* getEditor() const { return editor.get(); }
    PX_WindowsWindow* getWindow() const { return window.get(); }
    PX_VST3_Processor* getProcessor() const { return processor; }
    bool isRunLoopRegistered() const { return runLoop != nullptr; }

private:
    // The run loop's handlers: parts of the view, counted with it.
    struct TimerHandler : ITimerHandler {
        PX_VST3_ViewInterface* view = nullptr;
        tresult queryInterface(const TUID iid, void** object) override;
        uint32_t addRef() override { return view->addRef(); }
        uint32_t release() override { return view->release(); }
        void onTimer() override { view->onTimer(); }
    };
    struct EventHandler : IEventHandler {
        PX_VST3_ViewInterface* view = nullptr;
        tresult queryInterface(const TUID iid, void** object) override;
        uint32_t addRef() override { return view->addRef(); }
        uint32_t release() override { return view->release(); }
        void onFDIsSet(int fd) override { view->onFDIsSet(fd); }
    };

    void registerWithRunLoop();
    void unregisterFromRunLoop();
    // Deletes the window, then the view manager (the bridge forgets it).
    void closeEditor();
    // Builds the view manager when there is none, and takes its size; false without a core.
    bool prepareEditor();
    bool isAutomatable(const ::ParameterInfo* info) const;

    std::atomic<int32_t> referenceCount{1};
    PX_VST3_Processor* processor;
    IPlugFrame* frame = nullptr;
    IRunLoop* runLoop = nullptr; // a reference held while registered
    TimerHandler timerHandler;
    EventHandler eventHandler;
    bool inTimer = false;
    float x = 0.0f, y = 0.0f, width = 920.0f, height = 680.0f; // the size the host was told
    PX_Rect editorSize{0.0f, 0.0f, 920.0f, 680.0f};            // the size the editor wants
    std::unique_ptr<PX_AGG_ViewMan> editor;
    std::unique_ptr<PX_WindowsWindow> window;
};

} // namespace PX_VST3
