// PX_AGG_ViewMan: the concrete view manager of an editor window. It supplies what PX_ViewMan
// leaves to the window system: the window's drawing context, off-screen contexts, image graphics,
// the popup menu, the text-entry and preset dialogs, the clipboard, double-click detection and the
// start of a drag out of the editor. The editor's child window feeds it with window points and the
// modifier bits of getMouseModifiers, and calls idle every 25 ms.
// Owned by the host integration's editor; editor thread only.
#pragma once

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <cstdint>
#include <string>

class PX_AGG_ViewMan;
class PX_X11Clipboard;

// The four texts of the Save Preset dialog, as shown and as answered.
struct PX_SavePresetFields {
    std::string name;
    std::string author;
    std::string description;
    std::string usage;
};

// The window system's preset dialogs (our own small windows in the editor; a scripted one in the
// tests). editor thread only.
class PX_PresetDialogPresenter {
public:
    virtual ~PX_PresetDialogPresenter() = default;
    // Shows the modeless Save Preset dialog with the fields; false when it cannot be shown. The
    // user's answer comes back through the view manager: finishSavePresetDialog for OK,
    // cancelSavePresetDialog for Cancel.
    virtual bool openSavePreset(PX_AGG_ViewMan* viewManager, const PX_SavePresetFields& fields) = 0;
    // Takes the Save Preset dialog away when it ended otherwise.
    virtual void closeSavePreset() = 0;
    // The modal "Preset exists" question: 1 "Backup + Save", 2 "Overwrite", 0 "Cancel" (and
    // Escape); any other answer means the question could not be shown.
    virtual int32_t askPresetExists() = 0;
};

class PX_AGG_ViewMan : public PX_ViewMan {
public:
    // The text entry's buffer, its terminator included: the shown text with its line ends as CR LF.
    static constexpr int32_t kEntryTextSize = 1024;
    // The Save Preset dialog's limits: the name, then the escaped author, description and usage,
    // each with its terminator.
    static constexpr int32_t kPresetNameSize = 256;
    static constexpr int32_t kAuthorSize = 128;
    static constexpr int32_t kDescriptionSize = 512;
    static constexpr int32_t kUsageSize = 512;
    // A drag that moved the pointer by more than this squared distance (pixels) moved it.
    static constexpr int32_t kDragMovedSquared = 25;
    // Folder depths of the image scan: the images folder is 1; nothing below kMaxImageDepth.
    static constexpr int32_t kMaxImageDepth = 3;

    PX_AGG_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord, void* hostContext, void* parentWindow);
    ~PX_AGG_ViewMan() override;

    void initialize(PX_Rect* bounds) override;
    // A second mouse-down at exactly the same window point within 500 ms of the remembered one
    // (by the events' time stamps) is a double click and answers false; the remembered click
    // stays, so a third one is another double click.
    bool handleMouseDown(PX_Point point, int32_t modifiers) override;
    // Logs "init DragDrop Win"; the control becomes the focus control and tracks; its drag data
    // (when it gives some) replaces the arguments; the drag-and-drop handler runs the drag, or
    // "NO DRAG AND DROP HANDLER! (vst3?)" is logged. True when the pointer moved by more than 5
    // pixels (squared distance above 25) between before and after.
    bool startDragAndDrop(PX_ViewControl* control, int32_t kind, int32_t size, const void* data) override;
    void setDragDropHandler(PX_DragDropWin* handler) override { dragDropHandler = handler; }
    PX_DragDropWin* getDragDropHandler() const { return dragDropHandler; }
    void idle() override { PX_ViewMan::idle(); }
    // The window context; none until the window system's context exists.
    PX_Context* getContext() override { return windowContext; }
    // A new off-screen AGG context of the rectangle's width and height, owned by the caller; none
    // for a missing or empty rectangle or a side beyond PX_Context::kMaxSide.
    PX_Context* createContext(const PX_Rect* rect) override;
    // Menus and text entries go through the base and its presenters (the window's popup and entry
    // windows are set with setMenuPresenter and setTextEntryPresenter). The entry shows the
    // control's text as prepareEntryText makes it.
    const char* getEntryDisplayText(const char* text, int32_t maxLength) override;
    // One dialog at a time: an open Save Preset dialog goes first.
    void beginTextInput(PX_ViewControl* control, int32_t maxLength, char* text, int32_t argument,
                        bool multiline) override;

    //--- Save Preset and "Preset exists" (PX_AGG_ViewMan_Dialogs.cpp) -------------------------------
    // Selects the module, ends an open text entry or Save Preset dialog, and shows the Save Preset
    // dialog with the module's preset name ("untitled" without one) and the author ("PCore"/"MetaA",
    // else the remembered author), description and usage (the two parameters after "MetaA"),
    // unescaped. Without a presenter, or when it cannot be shown, nothing happens (logged).
    void showSavePresetDialog(const char* module) override;
    // The dialog's OK: the name (255 bytes at most), the author, description and usage escaped
    // within 127, 511 and 511 bytes and written to "MetaA" and the two parameters after it, the
    // author remembered, and the selected module's preset saved under the name when it is not
    // empty. Then the dialog goes.
    void finishSavePresetDialog(const PX_SavePresetFields& typed);
    // The dialog's Cancel: the dialog goes, nothing is written.
    void cancelSavePresetDialog();
    bool isSavePresetDialogOpen() const { return savePresetOpen; }
    // 1 "Backup + Save", 2 "Overwrite", 0 "Cancel" or Escape; 0 too when the question cannot be
    // shown (logged), so nothing is written over.
    int32_t askPresetExists() override;
    // The window system's preset dialogs (not owned; none: Save Preset is not shown and "Preset
    // exists" answers 0).
    void setPresetDialogPresenter(PX_PresetDialogPresenter* presenter) { presetDialogPresenter = presenter; }

    //--- image scan ------------------------------------------------------------------------------------
    // Walks the folder (none: the images folder, slot 4) in name order, at most kMaxImageDepth deep,
    // never through a symbolically linked folder. PNG files (".png", at least five characters)
    // become graphics of the theme; a folder inside "Animations" or "Stickers" becomes a
    // multi-frame graphic of that shape path whose frames are its PNG files; the files of another
    // sub-folder of the images folder load only when it is named after the plug-in.
    void scanImages(const char* folder, int32_t theme) override;

    //--- clipboard -------------------------------------------------------------------------------------
    // The text as the clipboard's; false when the clipboard cannot be taken or there is none.
    bool copyToClipboard(const char* text) override;
    // The clipboard's text; empty when there is none or no clipboard.
    std::string getClipboardText() override;
    // The editor window's clipboard (not owned; the window sets it and takes it back).
    void setClipboard(PX_X11Clipboard* windowClipboard) { clipboard = windowClipboard; }
    PX_X11Clipboard* getClipboard() const { return clipboard; }
    // The window context takes the editor bounds as its size, and the fonts folder (slot 5) becomes
    // the text engine's font folder, where the default font is looked for.
    virtual void updateContext();
    // A PX_AGG_Graphic of the PNG file (full path, file name); none for a file name too long for it.
    PX_Graphic* createImageGraphic(const char* path, const char* name, int32_t theme) override;

    void* getParentWindow() const { return parentWindow; }
    // A view manager built before its host window existed (to learn its size) gets it here.
    void setParentWindow(void* parent) { parentWindow = parent; }
    const PX_Rect& getContextBounds() const { return contextBounds; }

    // The text an entry window shows for a control's text: at most maxLength bytes of it (none for
    // maxLength 0 or less; never half a UTF-8 character), each line end (LF, CR, CR LF or LF CR)
    // as CR LF, all within capacity bytes with the terminator (a cut there is logged), and "..."
    // for an empty result. Answers out.
    static const char* prepareEntryText(const char* text, int32_t maxLength, char* out, int32_t capacity);

protected:
    // The pointer's screen position before and after a drag; the window system's in this class.
    virtual void queryCursor(int32_t* x, int32_t* y);
    // Runs the drag through the handler; true when a target took it.
    virtual bool runDrag(int32_t kind, int32_t size, const void* data);

    PX_AGG_Context* windowContext = nullptr;
    PX_Rect contextBounds;
    PX_Point lastClickPosition;
    uint32_t lastClickTime = 0;
    //--- input: double clicks (PX_ViewMan_Input.cpp)
    static constexpr uint32_t kDoubleClickMs = 500;
    bool clickRemembered = false;
    void* parentWindow = nullptr;
    PX_DragDropWin* dragDropHandler = nullptr;
    char entryText[kEntryTextSize] = {};
    PX_PresetDialogPresenter* presetDialogPresenter = nullptr;
    bool savePresetOpen = false;
    PX_X11Clipboard* clipboard = nullptr;

private:
    void forgetSavePresetDialog();
};

// Bits of the modifier keys held now: 1 shift, 4 control, 8 alt. During an input event of the
// editor's window, the event's own state; otherwise the pointer's state on the editor's display
// (0 without one).
int32_t getModifierKeys();
// The pointer's screen position; 0, 0 without a display.
void getCursorPosition(int32_t* x, int32_t* y);
// Bits of the mouse event being handled: 2 the secondary button, 1 shift, 4 control, 8 alt
// (otherwise of the pointer's state now). The server applies the pointer mapping already.
int32_t getMouseModifiers();
// The framework's key code of a Windows virtual key; 0 for keys it does not know.
int32_t getCharcodeFromWindowsKey(int32_t virtualKey);
