// PX_View_MultiStage ("MultiStage"): the editor of up to four multi-stage envelopes, each the
// 560-byte record (PX_EnvelopeRecord) of one complex parameter "MSEG1" ... "MSEG4". Breakpoints
// move, come and go; each segment bends; a loop runs between two breakpoints; times and levels snap
// to grids; whole envelopes scale, mirror, respace and go through a clipboard shared by every
// editor of the process. "Phase1" ... "Phase4" (meters) show where the audio side plays. The
// visible layer picks the envelope edited (its lowest bit less layerOffset).
//
// Records come from presets and host state: a longer block is read for its first 560 bytes (the
// rest written back as it was); a record whose segment count lies outside 1 to 32 or whose loop
// indexes lie outside 0 to numSegments (or cross) is drawn as far as it can be and takes no edit,
// logged once. A graph side below 1 pixel draws no graph and takes no input, logged once. A time
// unit spans at least one whole pixel. Every edit sends the whole record at once. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstddef>
#include <cstdint>

// One breakpoint; the curve shapes the segment from this point to the next (each -1 to 1).
struct PX_EnvelopePoint {
    float time;  // 0 to 128, non-decreasing, point 0 at 0
    float level; // 0 to 1
    float curveA;
    float curveB;
};

// The data of an envelope parameter (560 bytes, little-endian).
struct PX_EnvelopeRecord {
    static constexpr int32_t kMaxSegments = 32;
    int32_t reserved0;
    int32_t numSegments; // points 0 to numSegments are valid
    int32_t loopStart;
    int32_t loopEnd;
    int32_t settings; // bits 0-2 tool, 8-14 unit snap, 16-22 value snap
    int32_t reserved[3];
    PX_EnvelopePoint points[kMaxSegments + 1];

    // Segment count and loop indexes in range: the record can be edited.
    bool isEditable() const;
};
static_assert(sizeof(PX_EnvelopeRecord) == 560, "the envelope record is 560 bytes");
static_assert(offsetof(PX_EnvelopeRecord, settings) == 16 && offsetof(PX_EnvelopeRecord, points) == 32,
              "the envelope record's fields sit where the audio side reads them");

class PX_View_MultiStage : public PX_ViewControl {
public:
    static constexpr int32_t kEnvelopes = 4;
    static constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(PX_EnvelopeRecord));
    static constexpr float kMaxTime = 128.0f;
    static constexpr int32_t kFirstPhasePort = 4;
    // Run-time menu commands (kind 5), by item index.
    static constexpr int32_t kItemKind = 5;
    enum Item : int32_t {
        kCopy = 1,
        kPaste = 2,
        kHalfSize = 10,
        kDoubleSize = 11,
        kUpsideDown = 12,
        kUnitSnap = 20,
        kValueSnap = 21,
        kQuantise = 22,
        kUnitSpacing = 23,
        kEvenSpacing = 24,
        kPointerMode = 25,
        kRemovePoint = 30,
        kLoopStart = 31,
        kLoopEnd = 32,
    };
    enum DragMode : int32_t {
        kNoDrag = -1,
        kMovePoint = 0,
        kView = 1,
        kBend = 2,
        kSetLevels = 3,
        kRemovePoints = 4,
        kLoopStartDrag = 10,
        kLoopEndDrag = 11,
    };
    enum Colour : int32_t {
        kBackgroundColour,
        kBorderColour,
        kDotColour,
        kLineColour,
        kTextColour,
        kSelectDotColour,
        kGridColour,
        kSelectLoopColour,
        kLoopRegionColour,
        kShadeEnvColour,
        kLoopPointColour,
        kPhaseLineColour,
        kOffLineColour,
    };

    PX_View_MultiStage(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    // The record every envelope of a new editor holds.
    static PX_EnvelopeRecord defaultRecord();
    static bool isClipboardFull() { return clipboardFull; }
    static void clearClipboard() { clipboardFull = false; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Message 28 for "MSEG1" ... "MSEG4": that envelope's on state.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Port 0 makes its envelope current; a higher port only while no lower one is bound.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    // Shown on a layer: the layer's envelope becomes current.
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    // Fits the view to the envelope.
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    // Follows the current envelope's phase.
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- the editor's own operations -----------------------------------------------------------
    PX_EnvelopeRecord& record() { return envelopes[current]; }
    // The drawing area (x + 5, y + 12, w - 10, h - 28); false, logged once, when a side is below 1.
    bool graph(PX_Rect* area) const;
    // Screen x of a time and y of a level, and back.
    float timeX(float time, const PX_Rect& area) const;
    float levelY(float level, const PX_Rect& area) const;
    float xTime(float x, const PX_Rect& area) const;
    // Inserts a point at the time and level into the current envelope (below 32 segments).
    bool insertPoint(float time, float level);
    // Removes point i (not point 0) while two segments or more remain.
    bool removePoint(int32_t i);
    // The current envelope's point within 7 pixels of the mouse (grabOffset set); -1 none.
    int32_t hitPoint(PX_Point mouse);
    // The current envelope's segment whose curve passes the mouse; -1 none.
    int32_t hitSegment(PX_Point mouse) const;
    // The 21 screen points of segment i's curve (i to i + 1) of the record.
    void segmentCurve(const PX_EnvelopeRecord& env, int32_t i, const PX_Rect& area, PX_Point* out,
                      int32_t samples) const;
    // zoom and scroll from requestedRange and requestedScroll: one time unit spans a whole number
    // of pixels (the nearest, at least 1).
    void snapView();
    // Sends the current record through its port.
    void sendRecord();

    //--- fields --------------------------------------------------------------------------------
    PX_EnvelopeRecord envelopes[kEnvelopes];
    int32_t current = 0;
    int32_t active[kEnvelopes] = {1, 1, 1, 1};
    PX_Rect tabRects[3] = {};
    float zoom = 16.0f, scroll = 0.0f;
    float requestedRange = 16.0f, requestedScroll = 0.0f;
    float unitSnap = 0.0f, valueSnap = 0.0f;
    int32_t pointerMode = 1;
    float phase = -1.0f;
    int32_t hotPoint = -1;
    PX_Point grabOffset;
    bool noSnap = false;
    int32_t selectedSegment = -1;
    int32_t dragMode = kNoDrag;
    int32_t tool = 1;
    bool bendAll = false;
    PX_Point bend;
    bool bendMoved = false;
    PX_Point pressPoint;
    PX_Point lastMouse;
    int32_t layerOffset = 0;

private:
    // The current record takes edits; logs the first refusal of each record.
    bool editable();
    // tool, unitSnap and valueSnap from the current record's settings word.
    void readSettings();
    void writeSettings();
    void openPointMenu(PX_Point point);
    void openEnvelopeMenu(PX_Point point);
    void dragPoint(PX_Point point, const PX_Rect& area);
    void dragView(PX_Point point, const PX_Rect& area);
    void dragLoop(PX_Point point, const PX_Rect& area);
    void setCurve(float a, float b);
    bool edit(int32_t command, int32_t value);
    void drawBackground(PX_Context* context, const PX_Rect& area);
    void drawTab(PX_Context* context, int32_t i);
    void drawTimeGrid(PX_Context* context, const PX_Rect& area);
    void drawEnvelope(PX_Context* context, int32_t e, const PX_Rect& area, bool isCurrent);

    mutable bool graphLogged = false;
    bool recordLogged[kEnvelopes] = {};
    bool cutLogged = false;
    static PX_EnvelopeRecord clipboard;
    static bool clipboardFull;
};
