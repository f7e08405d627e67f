/*
 * Draws and runs the editor's own small X11 dialogs: a text entry of one or several lines, the
 * four-field Save Preset dialog, and the blocking preset-exists question. PX_LineEditor keeps a
 * field's UTF-8 text and a caret as a byte offset that it moves by whole characters. create makes
 * a fixed-size top-level window with its own AGG context, map places and raises it, paint draws
 * the labels, fields and buttons, and handle turns one event into an Answer. At most one modeless
 * dialog is kept. The editor's event handling passes events to handleEvent, which reports the
 * answer to the view manager and closes the dialog. askPresetExists instead loops on its own
 * window's events until a button or a close answers it.
 */
#include "PX_View/x11/PX_X11Dialogs.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

//--- the line editor ---------------------------------------------------------------------------------

namespace {

bool continuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 gives 0x80, so 0xA9 is one,
    // while the lead byte 0xC3 & 0xC0 gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the longest start of text of at most `room` bytes that ends between characters.
size_t wholeStart(const std::string& text, size_t room) {
    if (text.size() <= room) return text.size();
    // Cuts at room and steps back over continuation bytes, so a character is never split. With
    // "aé" (61 C3 A9) and room 2, text[2] is a continuation byte, so the cut moves to 1 and only
    // "a" fits.
    size_t cut = room;
    while (cut > 0 && continuation(text[cut])) --cut;
    return cut;
}

std::string utf8Of(unsigned long code) {
    std::string out;
    // Encodes one code point in one to four bytes: 0xE9 is below 0x800 and gives C3 A9. A code at
    // 0x110000 or above gives an empty string, which insert refuses.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// The character a keysym types: Latin-1 keysyms are their code points, Unicode keysyms carry theirs.
unsigned long characterOf(KeySym key) {
    // Printable ASCII and Latin-1 keysyms equal their code points. A keysym of the form 0x01000000
    // plus a code point carries a Unicode character in its low 24 bits.
    if ((key >= 0x20 && key <= 0x7E) || (key >= 0xA0 && key <= 0xFF)) return key;
    if ((key & 0xFF000000) == 0x01000000) return key & 0x00FFFFFF;
    // Keypad keys that type a character are mapped by hand; every other keysym (arrows, function
    // keys) gives 0 and types nothing.
    if (key == XK_KP_Decimal) return '.';
    if (key == XK_KP_Add) return '+';
    if (key == XK_KP_Subtract) return '-';
    if (key >= XK_KP_0 && key <= XK_KP_9) return '0' + (key - XK_KP_0);
    return 0;
}

} // namespace

// Turns every line end into '\n'. A single-line editor keeps only the text before the first line
// end. The result is then trimmed to capacity on a character boundary, and the caret is put at the
// end.
void PX_LineEditor::setText(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (!multiline) break;
            lines += '\n';
            // A CR LF or LF CR pair counts as one line end: "a\r\nb" becomes "a\nb", while
            // "a\n\nb" keeps both line ends.
            if (i + 1 < text.size() && text[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
        } else {
            lines += c;
        }
    }
    content = lines.substr(0, wholeStart(lines, capacity));
    position = content.size();
}

bool PX_LineEditor::insert(const std::string& utf8) {
    const size_t room = capacity > content.size() ? capacity - content.size() : 0;
    // Only the part of the insertion that fits in whole characters is taken. When not even one
    // character fits, the call answers false and leaves text and caret unchanged.
    const size_t taken = wholeStart(utf8, room);
    if (taken == 0) return false;
    content.insert(position, utf8, 0, taken);
    position += taken;
    return true;
}

void PX_LineEditor::backspace() {
    if (position == 0) return;
    // Steps back from the byte before the caret to the lead byte of its character, so the whole
    // character is removed.
    size_t start = position - 1;
    while (start > 0 && continuation(content[start])) --start;
    content.erase(start, position - start);
    position = start;
}

void PX_LineEditor::erase() {
    // Deletes the character after the caret by moving over it and then deleting backwards, which
    // leaves the caret where it was.
    if (position >= content.size()) return;
    right();
    backspace();
}

void PX_LineEditor::left() {
    if (position == 0) return;
    // Moves back over continuation bytes to the start of the previous character.
    --position;
    while (position > 0 && continuation(content[position])) --position;
}

void PX_LineEditor::right() {
    if (position >= content.size()) return;
    ++position;
    while (position < content.size() && continuation(content[position])) ++position;
}

// Stops just after the previous '\n' or at the start of the text; end, by contrast, stops on the
// next '\n' itself.
void PX_LineEditor::home() {
    while (position > 0 && content[position - 1] != '\n') --position;
}

void PX_LineEditor::end() {
    while (position < content.size() && content[position] != '\n') ++position;
}

bool PX_LineEditor::newline() {
    // A single-line editor refuses the newline; a multiline one inserts it like any character,
    // within capacity.
    return multiline && insert("\n");
}

//--- the dialogs -------------------------------------------------------------------------------------

struct PX_X11Dialogs::Dialog {
    struct Label {
        std::string text;
        PX_Rect rect;
    };
    struct Field {
        PX_LineEditor editor;
        PX_Rect rect;
    };
    struct Button {
        std::string text;
        PX_Rect rect;
        int32_t answer; // the dialog's answer for the button
    };
    int32_t id = 0;
    Window window = 0;
    std::unique_ptr<PX_AGG_Context> context;
    int32_t width = 0, height = 0;
    std::vector<Label> labels;
    std::vector<Field> fields;
    std::vector<Button> buttons;
    // An index below fields.size() names a field, the rest name buttons: with one field and two
    // buttons, 0 is the field, 1 is OK and 2 is Cancel.
    int32_t focus = 0; // fields first, then buttons
    // An index into buttons: the button that Enter presses while the focus is on a field.
    int32_t defaultButton = 0;
    int32_t chosen = 0; // the answer of the pressed button
    PX_ViewMan* owner = nullptr;
    uint64_t serial = 0; // tells a dialog from a later one
};

namespace {

constexpr float kDialogTextSize = 12.0f;
uint64_t dialogSerial = 0; // editor thread only

// The process-wide text size of the AGG contexts, the dialogs' own while they draw.
class TextSize {
public:
    // Used as a scope guard in paint. The constructor records the current size and sets
    // kDialogTextSize through a one-pixel probe context; the destructor sets the recorded size
    // back however paint is left.
    TextSize() : saved(PX_AGG_Context::getProcessTextSize()) { probe.setFontSize(kDialogTextSize); }
    ~TextSize() { probe.setFontSize(saved); }

private:
    float saved;
    PX_AGG_Context probe{1, 1};
};

const char* captionOf(int32_t id) {
    // The ids follow the dialogs created below: 9 is Save Preset and 105 the preset-exists
    // question. Any other id, such as the text entries' 103 and 104, is captioned Enter Text.
    return id == 9 ? "Save Preset" : id == 105 ? "Preset exists" : "Enter Text";
}

PX_X11Dialogs::Dialog::Button button(const char* text, float x, float y, float w, int32_t answer) {
    // Every dialog button made here is 26 pixels high; x, y and width come from the caller's
    // layout.
    return {text, {x, y, w, 26.0f}, answer};
}

} // namespace

PX_X11Dialogs::PX_X11Dialogs(Display* d, Window editor, PX_AGG_ViewMan* manager)
    : display(d), editorWindow(editor), viewMan(manager) {
    // The protocol atom lets the window manager's close button arrive as a ClientMessage, which
    // handle answers with Cancel.
    if (display) deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
}

PX_X11Dialogs::~PX_X11Dialogs() {
    closeModeless();
}

Window PX_X11Dialogs::getDialogWindow() const {
    return modeless ? modeless->window : 0;
}

Window PX_X11Dialogs::findTopLevel(Display* display, Window window) {
    // Walks up the parents with XQueryTree to the ancestor just below the root. The walk is
    // bounded at 64 levels, and a failed query gives 0.
    if (!display || !window) return 0;
    PX_X11::ErrorTrap trap(display);
    Window current = window;
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == 0 || parent == root) return current;
        current = parent;
    }
    return 0;
}

// Returns nullptr on failure. On success the caller owns the dialog, and its window is created but
// not yet mapped.
std::unique_ptr<PX_X11Dialogs::Dialog> PX_X11Dialogs::create(int32_t id, int32_t width, int32_t height) {
    if (!display) return nullptr;
    auto dialog = std::make_unique<Dialog>();
    dialog->id = id;
    // Numbers dialogs in creation order, which lets handleEvent recognise the dialog it answered.
    dialog->serial = ++dialogSerial;
    dialog->width = width;
    dialog->height = height;
    PX_X11::ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask | FocusChangeMask;
    // Without a background the server does not clear the window before an Expose; paint covers all
    // of it.
    attributes.background_pixmap = None;
    dialog->window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    if (trap.failed() || !dialog->window) {
        PX_STD::print("PX_X11Dialogs: the dialog %d cannot be created (error %d)", id, trap.errorCode());
        return nullptr;
    }
    const char* caption = captionOf(id);
    XStoreName(display, dialog->window, caption);
    // Gives the caption as UTF-8 in _NET_WM_NAME for window managers that read it, alongside the
    // WM_NAME set just above.
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, dialog->window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption),
                    static_cast<int>(std::strlen(caption)));
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, dialog->window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    XSetWMProtocols(display, dialog->window, &deleteWindow, 1);
    XClassHint hint{const_cast<char*>("com.navo.Marlo.dialog"), const_cast<char*>("com.navo.Marlo.dialog")};
    XSetClassHint(display, dialog->window, &hint);
    // Ties the dialog to the editor's top-level ancestor, so window managers keep it above that
    // window.
    if (const Window top = findTopLevel(display, editorWindow))
        XSetTransientForHint(display, dialog->window, top);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PMinSize | PMaxSize | PPosition;
        // Minimum equal to maximum makes the dialog fixed in size, which the layout of labels,
        // fields and buttons assumes.
        size->min_width = size->max_width = width;
        size->min_height = size->max_height = height;
        XSetWMNormalHints(display, dialog->window, size);
        XFree(size);
    }
    dialog->context = std::make_unique<PX_AGG_Context>(width, height);
    dialog->context->setWindow(display, dialog->window);
    // The trap has covered every request since creation, so a failure anywhere in the setup
    // destroys the window again.
    if (trap.failed()) {
        PX_STD::print("PX_X11Dialogs: the dialog %d cannot be set up (error %d)", id, trap.errorCode());
        dialog->context.reset();
        XDestroyWindow(display, dialog->window);
        return nullptr;
    }
    return dialog;
}

bool PX_X11Dialogs::map(Dialog& dialog, int32_t x, int32_t y) {
    const int screen = DefaultScreen(display);
    // Clamps the position so the whole dialog lies on the default screen: on a 1920-pixel-wide
    // screen a 320-wide dialog gets an x between 0 and 1600.
    x = std::max(0, std::min(x, DisplayWidth(display, screen) - dialog.width));
    y = std::max(0, std::min(y, DisplayHeight(display, screen) - dialog.height));
    PX_X11::ErrorTrap trap(display);
    XMoveWindow(display, dialog.window, x, y);
    XMapRaised(display, dialog.window);
    return !trap.failed();
}

namespace {

void destroyDialog(Display* display, std::unique_ptr<PX_X11Dialogs::Dialog>& dialog) {
    if (!dialog) return;
    // The context is released before the window it draws into is destroyed; errors, such as a
    // window already destroyed with the host's, are trapped.
    dialog->context.reset();
    PX_X11::ErrorTrap trap(display);
    XDestroyWindow(display, dialog->window);
    dialog.reset();
}

// The root position of the window's top left corner.
void rootPosition(Display* display, Window window, int* x, int* y) {
    *x = *y = 0;
    if (!window) return;
    PX_X11::ErrorTrap trap(display);
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
}

} // namespace

void PX_X11Dialogs::closeModeless() {
    destroyDialog(display, modeless);
}

bool PX_X11Dialogs::openTextEntry(PX_ViewMan* owner, const char* text, int32_t, bool multiline,
                                  PX_Point position) {
    // Any open dialog, Save Preset included, is closed first, so one modeless dialog exists at a
    // time.
    closeModeless();
    // A single-line entry is 90 pixels high with id 103; a multiline one is 160 pixels high with
    // id 104.
    const int32_t height = multiline ? 160 : 90;
    std::unique_ptr<Dialog> dialog = create(multiline ? 104 : 103, 320, height);
    if (!dialog) return false;
    dialog->owner = owner;
    dialog->fields.push_back(
        {PX_LineEditor(kEntryCapacity, multiline), {10, 12, 300, multiline ? 94.0f : 24.0f}});
    dialog->fields[0].editor.setText(text ? text : "");
    // The buttons sit 38 pixels above the bottom: at y 52 for one line and at y 122 for several.
    const float buttonsY = static_cast<float>(height) - 38.0f;
    dialog->buttons = {button("OK", 150, buttonsY, 75, 1), button("Cancel", 235, buttonsY, 75, 2)};
    int x = 0, y = 0;
    // The given point is in editor-window pixels; adding the editor window's root origin makes it
    // a screen position, which map then clamps.
    rootPosition(display, editorWindow, &x, &y);
    if (!map(*dialog, x + static_cast<int>(position.x), y + static_cast<int>(position.y))) {
        destroyDialog(display, dialog);
        return false;
    }
    modeless = std::move(dialog);
    return true;
}

void PX_X11Dialogs::closeTextEntry() {
    // Closes a text entry, and leaves an open Save Preset dialog (id 9) alone.
    if (modeless && modeless->id != 9) closeModeless();
}

bool PX_X11Dialogs::openSavePreset(PX_AGG_ViewMan*, const PX_SavePresetFields& fields) {
    closeModeless();
    std::unique_ptr<Dialog> dialog = create(9, 360, 420);
    if (!dialog) return false;
    dialog->labels = {{"Enter Presetname", {10, 6, 340, 20}},
                      {"Author", {10, 58, 340, 20}},
                      {"Description - What is it? What does it sound like?", {10, 110, 340, 20}},
                      {"Usage - How to use and/or play it. What does MIDI do?", {10, 228, 340, 20}}};
    const std::string* texts[] = {&fields.name, &fields.author, &fields.description, &fields.usage};
    const size_t capacities[] = {PX_AGG_ViewMan::kPresetNameSize - 1, PX_AGG_ViewMan::kAuthorSize - 1,
                                 PX_AGG_ViewMan::kDescriptionSize - 1, PX_AGG_ViewMan::kUsageSize - 1};
    const PX_Rect rects[] = {{10, 28, 340, 24}, {10, 80, 340, 24}, {10, 132, 340, 90}, {10, 250, 340, 90}};
    for (int i = 0; i < 4; ++i) {
        // Name and author are single-line (i below 2); description and usage take several lines.
        dialog->fields.push_back({PX_LineEditor(capacities[i], i >= 2), rects[i]});
        dialog->fields.back().editor.setText(*texts[i]);
    }
    dialog->buttons = {button("OK", 190, 382, 75, 1), button("Cancel", 275, 382, 75, 2)};
    // Centred on the host's window (on the screen without one).
    int x = 0, y = 0, w = DisplayWidth(display, DefaultScreen(display)),
        h = DisplayHeight(display, DefaultScreen(display));
    if (const Window top = findTopLevel(display, editorWindow)) {
        PX_X11::ErrorTrap trap(display);
        XWindowAttributes attributes{};
        // When the attributes cannot be read, the screen stays the area and the dialog is centred
        // on it.
        if (XGetWindowAttributes(display, top, &attributes)) {
            rootPosition(display, top, &x, &y);
            w = attributes.width;
            h = attributes.height;
        }
    }
    // A host window of 800 by 600 at (100, 50) puts the 360 by 420 dialog at (100 + 220, 50 + 90)
    // = (320, 140).
    if (!map(*dialog, x + (w - dialog->width) / 2, y + (h - dialog->height) / 2)) {
        destroyDialog(display, dialog);
        return false;
    }
    modeless = std::move(dialog);
    return true;
}

void PX_X11Dialogs::closeSavePreset() {
    if (modeless && modeless->id == 9) closeModeless();
}

// Blocks until answered: 1 for Backup + Save, 0 for Cancel, Escape or a close, and 2 for
// Overwrite; -1 when the dialog cannot be shown. The modeless dialog is not touched.
int32_t PX_X11Dialogs::askPresetExists() {
    std::unique_ptr<Dialog> dialog = create(105, 360, 110);
    if (!dialog) return -1;
    dialog->labels = {{"A preset with that filename already exists!", {10, 8, 340, 20}},
                      {"What do you want me to do?", {10, 30, 340, 20}}};
    dialog->buttons = {button("Backup + Save", 10, 70, 110, 1), button("Cancel", 125, 70, 110, 0),
                       button("Overwrite", 240, 70, 110, 2)};
    int x = 0, y = 0;
    rootPosition(display, editorWindow, &x, &y);
    if (!map(*dialog, x + 40, y + 40)) {
        destroyDialog(display, dialog);
        return -1;
    }
    const Window window = dialog->window;
    // Only this dialog's events are taken off the queue; other windows' events stay queued until
    // the loop ends.
    const auto ours = [](Display*, XEvent* event, XPointer argument) -> Bool {
        return event->xany.window == *reinterpret_cast<Window*>(argument) ? True : False;
    };
    Window wanted = window;
    int32_t answer = -1;
    while (answer < 0) {
        XEvent event;
        if (!XCheckIfEvent(display, &event, ours, reinterpret_cast<XPointer>(&wanted))) {
            XFlush(display);
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 25);
            continue;
        }
        const Answer result = handle(*dialog, event);
        if (result == Answer::Cancel) answer = 0;
        // Cancel answers 0 whichever way it came; OK and the other buttons answer their chosen
        // value. Enter on the default button 0 (Backup + Save) answers 1.
        if (result == Answer::Ok || result == Answer::Other) answer = dialog->chosen;
    }
    destroyDialog(display, dialog);
    XFlush(display);
    return answer;
}

void PX_X11Dialogs::paint(Dialog& dialog) {
    // Redraws the whole dialog into its context and copies it to the window with one flush. It
    // runs on the last Expose of a series and after each click or key.
    const TextSize textSize;
    PX_AGG_Context& c = *dialog.context;
    c.beginPaint();
    const float w = static_cast<float>(dialog.width), h = static_cast<float>(dialog.height);
    c.setPaintColour(0.92f, 0.92f, 0.92f, 1.0f);
    c.fillRect({0, 0, w, h});
    c.setPaintColour(0.08f, 0.08f, 0.08f, 1.0f);
    for (const Dialog::Label& label : dialog.labels) c.drawText(label.text.c_str(), label.rect, 0, true);
    for (size_t i = 0; i < dialog.fields.size(); ++i) {
        const Dialog::Field& field = dialog.fields[i];
        const bool focused = static_cast<int32_t>(i) == dialog.focus;
        c.setPaintColour(1.0f, 1.0f, 1.0f, 1.0f);
        c.fillRect(field.rect);
        if (focused)
            c.setPaintColour(0.22f, 0.42f, 0.75f, 1.0f);
        else
            c.setPaintColour(0.55f, 0.55f, 0.55f, 1.0f);
        // Inset by half a pixel so that the one-pixel border falls on whole pixels.
        c.drawRect({field.rect.x + 0.5f, field.rect.y + 0.5f, field.rect.w - 1.0f, field.rect.h - 1.0f},
                   1.0f);
        c.pushClip();
        // Text and caret are clipped 2 pixels inside the field, so long lines do not draw over the
        // border.
        c.clipRect({field.rect.x + 2, field.rect.y + 2, field.rect.w - 4, field.rect.h - 4});
        c.setPaintColour(0.05f, 0.05f, 0.05f, 1.0f);
        const std::string& text = field.editor.text();
        const bool multi = field.editor.isMultiline();
        // A single-line field draws one line as high as the field; a multiline field draws
        // 16-pixel lines starting 3 pixels down.
        const float lineHeight = multi ? 16.0f : field.rect.h;
        size_t start = 0;
        float y = field.rect.y + (multi ? 3.0f : 0.0f);
        float caretX = field.rect.x + 4, caretY = y;
        for (;;) {
            // Splits at '\n'. On the last line find gives npos, which min turns into the text's
            // end.
            const size_t stop = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, stop - start);
            c.drawText(line.c_str(), {field.rect.x + 4, y, field.rect.w - 8, lineHeight}, 0, true);
            // The caret belongs to the line whose byte range from start to stop holds it; a caret
            // on a '\n' is at that line's end. In "ab\ncd" with the caret at 4, the second line
            // runs from 3 to 5, and the caret's x is the width of "c".
            if (field.editor.caret() >= start && field.editor.caret() <= stop) {
                const std::string before = text.substr(start, field.editor.caret() - start);
                caretX = field.rect.x + 4 + c.getTextWidth(before.c_str());
                caretY = y;
            }
            if (stop >= text.size()) break;
            start = stop + 1;
            y += lineHeight;
        }
        // The caret is a one-pixel bar, 4 pixels shorter than the line at top and bottom.
        if (focused) c.fillRect({caretX, caretY + 4, 1.0f, lineHeight - 8});
        c.popClip();
    }
    for (size_t i = 0; i < dialog.buttons.size(); ++i) {
        const Dialog::Button& b = dialog.buttons[i];
        const bool focused = static_cast<int32_t>(dialog.fields.size() + i) == dialog.focus;
        c.setPaintColour(0.98f, 0.98f, 0.98f, 1.0f);
        c.fillRect(b.rect);
        if (focused)
            c.setPaintColour(0.22f, 0.42f, 0.75f, 1.0f);
        else
            c.setPaintColour(0.45f, 0.45f, 0.45f, 1.0f);
        // The default button and the focused one get a 2-pixel border, the others 1; the rectangle
        // is inset by half the width so the line stays inside the button.
        const float line = static_cast<int32_t>(i) == dialog.defaultButton || focused ? 2.0f : 1.0f;
        c.drawRect({b.rect.x + line / 2, b.rect.y + line / 2, b.rect.w - line, b.rect.h - line}, line);
        c.setPaintColour(0.08f, 0.08f, 0.08f, 1.0f);
        c.drawText(b.text.c_str(), b.rect, 1, true);
    }
    c.flush({0, 0, w, h}, false);
    c.endPaint();
    XFlush(display);
}

// Answers Open while the dialog stays. Only a button press, Enter, Escape, the window manager's
// close or the window's destruction answer anything else.
PX_X11Dialogs::Answer PX_X11Dialogs::handle(Dialog& dialog, XEvent& event) {
    const auto press = [&](int32_t index) {
        // Sets chosen from the button and names the result by the button's text: "Cancel" is
        // Cancel, "OK" is Ok, and any other text (the preset-exists choices) is Other.
        dialog.chosen = dialog.buttons[static_cast<size_t>(index)].answer;
        const std::string& text = dialog.buttons[static_cast<size_t>(index)].text;
        return text == "Cancel" ? Answer::Cancel : text == "OK" ? Answer::Ok : Answer::Other;
    };
    const int32_t stops = static_cast<int32_t>(dialog.fields.size() + dialog.buttons.size());
    switch (event.type) {
    case Expose:
        // Only the last Expose of a series repaints, as paint redraws everything anyway.
        if (event.xexpose.count == 0) paint(dialog);
        return Answer::Open;
    case MapNotify: {
        // The keyboard goes to the dialog once it can be seen.
        PX_X11::ErrorTrap trap(display);
        // With RevertToParent, the focus falls back to the dialog's parent, the root window, when
        // the dialog goes.
        XSetInputFocus(display, dialog.window, RevertToParent, CurrentTime);
        return Answer::Open;
    }
    case DestroyNotify:
        // Closed from outside (another program, the host's window going): Cancel.
        if (event.xdestroywindow.window == dialog.window) return Answer::Cancel;
        return Answer::Open;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) return Answer::Cancel;
        return Answer::Open;
    case ButtonPress: {
        const float x = static_cast<float>(event.xbutton.x), y = static_cast<float>(event.xbutton.y);
        for (size_t i = 0; i < dialog.buttons.size(); ++i)
            if (dialog.buttons[i].rect.holds({x, y})) return press(static_cast<int32_t>(i));
        for (size_t i = 0; i < dialog.fields.size(); ++i)
            if (dialog.fields[i].rect.holds({x, y})) dialog.focus = static_cast<int32_t>(i);
        paint(dialog);
        return Answer::Open;
    }
    case KeyPress: {
        KeySym key = NoSymbol;
        char ignored[16];
        // Only the keysym is used; the character typed comes from characterOf, not from the string
        // XLookupString fills.
        XLookupString(&event.xkey, ignored, sizeof ignored, &key, nullptr);
        PX_LineEditor* editor = dialog.focus < static_cast<int32_t>(dialog.fields.size())
                                    ? &dialog.fields[static_cast<size_t>(dialog.focus)].editor
                                    : nullptr;
        if (key == XK_Escape) return Answer::Cancel;
        if (key == XK_Return || key == XK_KP_Enter) {
            // In a multiline field, Shift+Enter or Ctrl+Enter adds a line. A plain Enter presses
            // the focused button, or the default button when a field has the focus.
            if (editor && editor->isMultiline() && (event.xkey.state & (ShiftMask | ControlMask))) {
                editor->newline();
            } else {
                const int32_t onButton = dialog.focus - static_cast<int32_t>(dialog.fields.size());
                return press(onButton >= 0 ? onButton : dialog.defaultButton);
            }
        } else if (key == XK_Tab || key == XK_ISO_Left_Tab) {
            const int32_t direction = key == XK_ISO_Left_Tab || (event.xkey.state & ShiftMask) ? -1 : 1;
            // Wraps both ways; adding stops keeps the sum non-negative. With 3 stops, Shift+Tab
            // from 0 gives (0 - 1 + 3) % 3 = 2.
            dialog.focus = (dialog.focus + direction + stops) % stops;
        } else if (editor) {
            switch (key) {
            case XK_BackSpace:
                editor->backspace();
                break;
            case XK_Delete:
            case XK_KP_Delete:
                editor->erase();
                break;
            case XK_Left:
            case XK_KP_Left:
                editor->left();
                break;
            case XK_Right:
            case XK_KP_Right:
                editor->right();
                break;
            case XK_Home:
            case XK_KP_Home:
                editor->home();
                break;
            case XK_End:
            case XK_KP_End:
                editor->end();
                break;
            default:
                // Control chords type nothing.
                if (event.xkey.state & ControlMask) break;
                if (const unsigned long code = characterOf(key)) editor->insert(utf8Of(code));
                break;
            }
        }
        paint(dialog);
        return Answer::Open;
    }
    default:
        return Answer::Open;
    }
}

bool PX_X11Dialogs::handleEvent(XEvent& event) {
    // Events of other windows answer false, so the editor window handles them.
    if (!modeless || event.xany.window != modeless->window) return false;
    Dialog* dialog = modeless.get();
    // The serial is read before the callbacks below, which may close this dialog and open another.
    // The check at the end can then tell the answered dialog from its successor.
    const uint64_t serial = dialog->serial;
    const Answer answer = handle(*dialog, event);
    if (answer == Answer::Open) return true;
    const bool savePreset = dialog->id == 9;
    if (savePreset) {
        PX_SavePresetFields typed;
        // Cancel hands over empty fields; only Ok copies the four texts.
        if (answer == Answer::Ok) {
            typed = {dialog->fields[0].editor.text(), dialog->fields[1].editor.text(),
                     dialog->fields[2].editor.text(), dialog->fields[3].editor.text()};
        }
        // The view manager takes the dialog away (closeSavePreset); nothing of it is used after.
        if (!viewMan) {
            // Without a view manager, the dialog is simply closed.
            closeModeless();
        } else if (answer == Answer::Ok) {
            viewMan->finishSavePresetDialog(typed);
        } else {
            viewMan->cancelSavePresetDialog();
        }
    } else {
        PX_ViewMan* owner = dialog->owner;
        // The text is copied before the owner is called, because the call may close the dialog
        // that holds it.
        const std::string typed = dialog->fields[0].editor.text();
        if (!owner)
            closeModeless();
        else if (answer == Answer::Ok)
            owner->finishTextInput(typed.c_str());
        else
            owner->abortTextInput();
    }
    // Whatever the view manager did, the answered dialog is gone (a new one may be open).
    if (modeless && modeless->serial == serial) closeModeless();
    return true;
}
