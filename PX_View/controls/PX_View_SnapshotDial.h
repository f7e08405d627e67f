// PX_View_SnapshotDial ("SnapshotDial"): a circular selector over a ring of snapshots. A snapshot
// is one slot of parameter families laid out at fixed distances: entry i names the parameter of
// snapshot 0 ("s_parameter") and of snapshot 1 ("s_offset"), and snapshot k of the entry is
// base + k x (offset - base). Choosing a snapshot on the ring rebinds every control of a family to
// that snapshot's parameter (message 59), so the same knobs edit another snapshot. The dial's own
// value ("SnapshotDial Value") is a position around the ring in snapshot units that vertical drags
// and the wheel turn (336 pixels a turn), selecting the nearest snapshot on the way with auto
// select. A right click on the ring copies, pastes and interpolates whole snapshots.
//
// The snapshot count comes from the value parameter's maximum: one below 1 (or no number) falls
// back to 8, logged "numSnapSots == 0", wherever it is used; a count above kMaxSnapshots is held
// there (a ring of more cannot be drawn or clicked). Entry ids of the skin outside 0..63 are
// refused. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_SnapshotDial : public PX_ViewControl {
public:
    static constexpr int32_t kMaxEntries = 64;
    static constexpr int32_t kMaxSnapshots = 1024;
    static constexpr float kFallbackSnapshots = 8.0f;
    // Pixels of vertical drag for one turn of the ring.
    static constexpr double kTurnPixels = 336.0;
    // A point is on the ring beyond this share of the radius.
    static constexpr double kRingFrom = 0.65;
    enum Port : int32_t { kValue = 0, kMeter = 1 };
    enum ColourSlot : int32_t { kBackgroundColour = 0, kBorderColour = 1, kValueColour = 2 };
    enum Slot : int32_t {
        kBackground = 0,
        kValueGraphic = 1,
        kSelectCirc = 2,
        kDialCirc = 3,
        kDialHighlite = 4,
        kDialDownlite = 5,
        kDialMeter = 6,
    };
    enum Item : int32_t {
        kAutoSelect = 1,
        kAddParameter = 1,
        kRemoveParameter = 2,
        kSetAlias = 3, // 3 + entry
        kInterpolateBack = 20,
        kInterpolateForward = 21,
        kCopy = 30,
        kPaste = 31,
    };
    static constexpr int32_t kItemKind = 5;

    PX_View_SnapshotDial(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The parameter of entry i for snapshot k: 0 (none) when the entry's base is not above 0, or the
    // number does not fit a parameter number.
    int32_t snapshotParameter(int32_t i, int32_t k) const;
    // The snapshot count in use (numSnapshots truncated), after the fallback for one below 1.
    int32_t snapshotCount();
    // Whether the point lies on the ring, and the sector under it (0 at the top, clockwise).
    bool onRing(PX_Point point) const;
    int32_t sectorOf(PX_Point point);
    // Selects snapshot k: every family is rebound to it (message 59). Nothing for the current one.
    void selectSnapshot(int32_t k);
    // The menu items 20 and 21: the snapshots between the current and the right-clicked one get
    // the values between theirs.
    void interpolate(bool forward);
    void copySnapshot();
    void pasteSnapshot();

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    const float* getParameterValue(int32_t port) override { return port == kValue ? &value : &meter; }
    void setParameterValue(int32_t port, const float* value) override;
    void timer() override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    bool isRound() const override { return true; }
    bool isMidiLearnable() override { return true; }

    //--- fields --------------------------------------------------------------------------------------
    int32_t currentSnapshot = 0;
    int32_t otherSnapshot = 0;
    int32_t autoSelect = 1;
    float numSnapshots = 8.0f;
    float value = 0.0f;
    float meter = 0.0f;
    int32_t numSnapshotParams = 0;
    int32_t snapshotBase[kMaxEntries];
    int32_t snapshotAlias[kMaxEntries];
    int32_t menuSnapshot = 0;
    float scrapBook[kMaxEntries] = {};
    bool scrapBookFilled = false;
    float lastY = 0.0f;

private:
    // The position p (in pixels of a turn) wrapped into 0..336, then the value and the auto
    // selection it gives, sent.
    void turnTo(double p);
    // The parameter of number t when it exists with a type word below 4 (a plain number); none.
    const ParameterInfo* plainParameter(int32_t t);
    // Sets parameter t through the provider with an undo step.
    void writeSnapshotValue(const ParameterInfo* info, float v);
    // The text "module:short" of a parameter number; false for none.
    bool parameterText(int32_t number, char (&out)[64]);
};
