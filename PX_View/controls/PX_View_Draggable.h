// PX_View_Draggable ("Dragable", the skin's spelling): a drag-and-drop handle for the data of a
// complex parameter ("DragData": raw data or text) between editors or instances, with a
// click-through mode that hands a plain click to the control below, and a small command menu on
// the right button over the integer parameter "Commands" (each item sets it to its number and,
// 100 ms later, back to 0).
//
// Drops are untrusted: a block of another drag type, a drop onto the draggable the drag came from,
// a negative length are refused; a short block leaves the rest of the parameter zeroed. The menu
// offers at most 63 commands. The process-wide drag source is cleared when that draggable goes, and
// a draggable that goes with a reset pending runs it then. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

class PX_View_Draggable : public PX_ViewControl {
public:
    enum Port : int32_t { kDragData = 0, kCommands = 1 };
    enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kHoverOutline = 2 };
    enum GraphicSlot : int32_t { kDragableBackground = 0, kDragableDragging = 1, kDragableHover = 2 };
    static constexpr int32_t kMaxCommands = 63;
    static constexpr int32_t kCommandTextLength = 16;
    static constexpr int32_t kCommandKind = 5;
    static constexpr int32_t kFirstCommandIndex = 100;
    static constexpr uint32_t kResetDelayMs = 100;
    // The clock of the resets (milliseconds, wrapping at 2^32); tests set their own.
    using Clock = uint32_t (*)();
    static void setClock(Clock clock);
    static uint32_t now();

    PX_View_Draggable(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Runs the pending resets; no longer the drag source.
    ~PX_View_Draggable() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The live draggables of the process and the draggable whose data is being dragged (none).
    static int32_t getLiveCount();
    static PX_View_Draggable* getDragSource();
    // The resets queued and not run yet.
    int32_t pendingCount() const { return static_cast<int32_t>(pendingResets.size()); }

    //--- PX_ViewControl ------------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseUp(PX_Point point) override;
    int32_t dragOver(PX_Point point, int32_t keyState, int32_t type) override;
    void dragLeave() override;
    void drop(PX_Point point, int32_t keyState, int32_t type, int32_t length, const void* data) override;
    // Makes this draggable the drag source; the DragData value with its maximum as the size.
    const void* getDragData(int32_t* size) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- fields --------------------------------------------------------------------------------------
    PX_ViewControl* controlBelow = nullptr;
    bool belowTracking = false;
    bool clickThroughAtPress = false;
    int32_t dragType = 0;      // "DragDrop Type"
    bool clickThrough = false; // "clickThrough"
    bool dragOverFlag = false;
    char commandTexts[kMaxCommands][kCommandTextLength] = {};
    struct PendingReset {
        uint32_t due;
        int32_t parameter;
    };
    std::vector<PendingReset> pendingResets;

private:
    // A control below deleted in design mode (disposed, kept by the undo history) is let go.
    void dropDisposedBelow();
    // The DragData parameter's size in bytes (its maximum), 0 when unbound or out of range.
    int32_t dragDataSize() const;
    // Writes v to the parameter through the bridge.
    void writeCommand(int32_t parameter, float v);
    // Runs the resets that are due (all with force).
    void runResets(bool force);
};
