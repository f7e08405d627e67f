// PX_DragDropWin: the drag and drop of one editor window, over the XDND protocol (version 5), in
// both directions. It marks the window as a drop target, takes drags that offer the preset, MIDI or
// text format (drag types 1 to 3) or a file list ("text/uri-list"), forwards drag-over, leave and
// drop to the view manager, and reads a dropped ".mid" file; it drags data out of the editor in
// the format of its type, a MIDI drag also as a file list naming "navo_midi.mid" in a private
// folder of the user. The window owns it and routes the events of the protocol to it.
// editor thread only. A drag out runs a modal loop on that thread until the button is released or
// Escape is pressed; the other editors of the process go on handling their events meanwhile.
// Drops from other programs reach a window embedded in a host only when the drag source looks
// below the top-level window or the host passes them on.
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef union _XEvent XEvent;
class PX_ViewMan;
class PX_WindowsWindow;

class PX_DragDropWin {
public:
    // Drop effects, and the key state bits of the effect rule.
    static constexpr int32_t kEffectNone = 0;
    static constexpr int32_t kEffectCopy = 1;
    static constexpr int32_t kEffectMove = 2;
    static constexpr int32_t kKeyShift = 4;
    static constexpr int32_t kKeyControl = 8;
    // A dropped file larger than this is not read (logged).
    static constexpr int64_t kMaxDroppedFileSize = 16 * 1024 * 1024;
    static constexpr const char* kMidiFileName = "navo_midi.mid";

    // Registers the drag formats on the window's display and marks the window as a drop target.
    // Without a window (or a window without display) only the forwarding operations work.
    PX_DragDropWin(PX_ViewMan* viewMan, PX_WindowsWindow* window);
    virtual ~PX_DragDropWin();
    PX_DragDropWin(const PX_DragDropWin&) = delete;
    PX_DragDropWin& operator=(const PX_DragDropWin&) = delete;

    //--- dragging out (called by the view manager) ------------------------------------------------
    // Drags `size` bytes of data of the drag type 0 to 3 out of the editor, copy being the only
    // effect offered; a MIDI file (type 2) is also written to the private folder and offered as a
    // file list (when the write fails, the drag goes on without it). Runs until the primary button
    // is released or Escape cancels. True when a target took the drop.
    bool startDrag(int32_t type, int32_t size, const void* data);
    bool isDragging() const { return outgoing != nullptr; }

    //--- forwarding to the view manager (called by the drop target) ---------------------------------
    // The point is the drag's position in the window, the modifiers its keys (1 shift, 4 control,
    // 8 alt), both as of the last position the source reported.
    void handleDragOver(int32_t type);
    void handleDragLeave();
    void handleDrop(int32_t type, int32_t size, const void* data);
    // A dropped file: a ".mid" file (any case) of at most kMaxDroppedFileSize bytes is dropped as
    // type 2 with its contents; other files are ignored.
    void handleDroppedFile(const char* path);

    //--- from the window ------------------------------------------------------------------------------
    // Takes the events of the protocol (client messages, selection requests and notifications);
    // false for any other event.
    bool handleEvent(XEvent& event);
    // The window's tick: a drop whose source stopped answering is given up after 5 s.
    void onTimer();

    //--- pure parts (tests) ------------------------------------------------------------------------
    // The effect for the key state and the allowed effects: control gives copy, shift move (each
    // when allowed); else, or when that is not allowed, move when allowed, else copy when allowed.
    static int32_t dropEffect(int32_t keyState, int32_t allowed);
    // One file URI line ("file://" and the percent-encoded path, CR LF).
    static std::string makeUriList(const std::string& path);
    // The path of the first file URI of a list (comments and empty lines skipped, percent-decoded,
    // only local hosts); false when the first URI is no local file.
    static bool firstFileOfUriList(const std::string& text, std::string& path);
    // Writes the data as "navo_midi.mid" in the private folder (made once per process with mkdtemp
    // under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp, and checked before each use), replacing an
    // earlier one through a temporary file; answers its path, empty on failure (logged).
    static std::string writeMidiFile(const void* data, int32_t size);

private:
    struct Incoming;
    struct Outgoing;

    // Drop target.
    void enter(const XEvent& event);
    void position(const XEvent& event);
    void leave(const XEvent& event);
    void drop(const XEvent& event);
    void selectionArrived(const XEvent& event);
    void requestNextConversion();
    void finishDrop();
    void sendStatus(int32_t effect);
    // Drag source.
    void answerSelectionRequest(const XEvent& event);
    void sourceMessage(const XEvent& event);
    void updateTarget(int rootX, int rootY, unsigned long time);
    void sendToTarget(long messageType, long l1, long l2, long l3, long l4);
    void sendPosition(int rootX, int rootY, unsigned long time);
    bool runDragLoop();
    bool waitForEvents(int timeoutMs);
    void readDragEvents(bool& released, bool& cancelled);

    PX_ViewMan* viewMan;
    PX_WindowsWindow* window;
    std::unique_ptr<Incoming> incoming;
    std::unique_ptr<Outgoing> outgoing;
    // The blocks of the last drag out by format atom: answered while the window owns the selection.
    std::vector<std::pair<unsigned long, std::string>> offered;
    PX_Point point;        // the drag's position in the window
    int32_t modifiers = 0; // its keys
};
