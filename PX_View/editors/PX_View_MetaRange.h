// PX_View_MetaRange ("MetaRange"): edits the range over which a meta controller moves one target
// parameter. The upper ("Upper", an "ML.." parameter of "PCore") and lower ("Lower", "MR..")
// bounds are offsets from the target's value, shown as two triangles on one horizontal track; the
// target ("Param", "MT..": a parameter number, negative for none) shows as a marker that can be
// dragged, and a line follows the meta controller's axis ("X_1" ... "Y_4").
//
// A target binds both bounds to -d..d, d the target's span; that range goes into the bound
// parameters' records through the bridge (PX_View_Interface::setParameterRange). A span or a
// track (the width less 7) that is not above 0 leaves the markers it would place undrawn and
// without drag, logged once. The double-click cycle and the design-mode entry buffer are shared by
// every meta range of the process. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_MetaRange : public PX_ViewControl {
public:
    enum Port : int32_t { kUpper = 0, kLower = 1, kParam = 2 };
    enum Colour : int32_t { kBackgroundColour = 0, kBorderColour = 1, kValueColour = 2, kMetaLineColour = 3 };
    enum Slot : int32_t {
        kBackground = 0,
        kUpperGraphic = 1,
        kLowerGraphic = 2,
        kUniPolar = 3,
        kBiPolar = 4
    };
    enum DragTarget : int32_t { kNone = -1, kDragUpper = 0, kDragLower = 1, kDragTarget = 2 };
    // A press grabs a marker within this squared distance of the middle of its base.
    static constexpr float kGrabSquared = 100.0f;
    static constexpr int32_t kEntrySize = 32;

    PX_View_MetaRange(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The x of the upper and lower markers; false when the track or the range is empty.
    bool upperX(float* x) const;
    bool lowerX(float* x) const;
    // The target marker's rectangle as drawn; false without a target or its graphic.
    bool targetMarker(PX_Rect* rect) const;
    // The shared double-click cycle position (0, 1, 2).
    static int32_t getCyclePosition() { return cyclePosition; }
    static void resetCycle() { cyclePosition = 0; }
    static char* getEntryBuffer() { return entryBuffer; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0 takes the upper range and finds the meta line's axis by its "ML" number; port 1 the
    // lower range.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    // Message 58 in design mode: the typed slot number binds the three ports.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Reads the target's and the axis's values.
    void timer() override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // Run-time menus (owner 0) are swallowed.
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    // Children are placed relative to the control.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;

    //--- fields --------------------------------------------------------------------------------
    float upperMinimum = -100.0f, upperMaximum = 100.0f, upperDefault = 0.0f, upperValue = 0.0f;
    float lowerMinimum = -100.0f, lowerMaximum = 100.0f, lowerDefault = 0.0f, lowerValue = 0.0f;
    int32_t dragTarget = kNone;
    const ParameterInfo* metaLineParameter = nullptr;
    float metaLineValue = 0.0f;
    const ParameterInfo* target = nullptr;
    float targetValue = 0.0f;
    float dragStartTarget = 0.0f;
    int32_t bipolar = 0;
    PX_Point pressPoint;

private:
    // The x of v on the track of the range; false when it has no place.
    bool trackX(float v, float lo, float hi, float* x) const;
    // The track's width (w - 7) when above 0; logs the first refusal.
    bool trackUsable() const;
    // A value in the parameter's units for the port (a position for an unbound one).
    void enter(int32_t port, float value);
    // Both bounds get -span..span with default 0, and so do the bound parameters' records.
    void setRanges(float span);
    void logOnce(const char* why) const;

    mutable bool refusalLogged = false;
    static int32_t cyclePosition;
    static char entryBuffer[kEntrySize];
};
