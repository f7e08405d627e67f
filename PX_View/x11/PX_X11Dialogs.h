// PX_X11Dialogs: the editor's small dialogs on X11, our own top-level windows transient for the
// host's window (_NET_WM_WINDOW_TYPE_DIALOG), drawn with an AGG context: the text entry ("Enter
// Text", one line or several), the Save Preset dialog and the modal "Preset exists" question. A
// separate window gets the keyboard from the window manager, which an embedded editor often does
// not. Each field is a small UTF-8 line editor (caret, Backspace, Delete, arrows, Home, End; a
// line break with Shift or Control and Return in a multi-line field); Tab walks the fields and
// buttons, Return presses the focused button or the default one, Escape and the window's close
// box cancel. The modeless dialogs are served from the editor window's event handling
// (handleEvent); the question runs a loop of its own. A dialog that cannot be created answers
// Cancel. editor thread only.
#pragma once

#include "PX_View/x11/PX_AGG_ViewMan.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One field's text and caret: UTF-8, at most `capacity` bytes; line breaks only when multi-line.
class PX_LineEditor {
public:
    PX_LineEditor(size_t capacity, bool multiline) : capacity(capacity), multiline(multiline) {}
    // The text with its line ends (CR LF, LF CR, CR or LF) as LF, cut to whole characters; the
    // caret at the end. A single-line field keeps the first line.
    void setText(const std::string& text);
    const std::string& text() const { return content; }
    size_t caret() const { return position; }
    bool isMultiline() const { return multiline; }
    // Inserts at the caret what fits whole; false when nothing did.
    bool insert(const std::string& utf8);
    void backspace();
    void erase();
    void left();
    void right();
    // The start and the end of the caret's line.
    void home();
    void end();
    // A line break (multi-line only).
    bool newline();

private:
    size_t capacity;
    bool multiline;
    std::string content;
    size_t position = 0;
};

class PX_X11Dialogs : public PX_TextEntryPresenter, public PX_PresetDialogPresenter {
public:
    // The typed text of an entry: the entry buffer of the view manager, terminator included.
    static constexpr size_t kEntryCapacity = PX_AGG_ViewMan::kEntryTextSize - 1;

    // Dialogs of the editor window (on the display of the editor's connection).
    PX_X11Dialogs(Display* display, Window editorWindow, PX_AGG_ViewMan* viewMan);
    ~PX_X11Dialogs() override;
    PX_X11Dialogs(const PX_X11Dialogs&) = delete;
    PX_X11Dialogs& operator=(const PX_X11Dialogs&) = delete;

    bool openTextEntry(PX_ViewMan* viewManager, const char* text, int32_t maxLength, bool multiline,
                       PX_Point position) override;
    void closeTextEntry() override;
    bool openSavePreset(PX_AGG_ViewMan* viewManager, const PX_SavePresetFields& fields) override;
    void closeSavePreset() override;
    int32_t askPresetExists() override;

    // Takes the events of the open modeless dialog's window; false for any other event.
    bool handleEvent(XEvent& event);
    // The window of the open modeless dialog; 0 when none.
    Window getDialogWindow() const;
    // The host's top-level window the dialogs are transient for (the editor window's ancestor
    // below the root); 0 when the tree cannot be read.
    static Window findTopLevel(Display* display, Window window);

    struct Dialog;

private:
    enum class Answer { Open, Ok, Cancel, Other };
    std::unique_ptr<Dialog> create(int32_t id, int32_t width, int32_t height);
    bool map(Dialog& dialog, int32_t x, int32_t y);
    void paint(Dialog& dialog);
    Answer handle(Dialog& dialog, XEvent& event);
    void closeModeless();

    Display* display;
    Window editorWindow;
    PX_AGG_ViewMan* viewMan;
    std::unique_ptr<Dialog> modeless; // text entry (103, 104) or Save Preset (9)
    Atom deleteWindow = None;
};
