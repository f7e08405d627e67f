// PX_View_Scale4 ("Scale4"): edits a four-point scaling curve that maps a MIDI key or a MIDI
// velocity to a level, stored in a complex parameter of 16 bytes holding both curves (key and
// velocity); the control shows and edits one of them, the velocity curve while `scaleVal` is set.
// A point is grabbed within 7 pixels and dragged by the mouse's movement; points stay ordered by
// position (a point dragged past its neighbour swaps places with it).
//
// Positions are key numbers (21 to 109 when dragged, 20 to 110 across the plot) or velocities (0
// to 127); levels are 0 to 127. The record goes back to the parameter through the control base's
// block writer, so a parameter that declares more than 16 bytes keeps the rest of its data.
// A plot without width or height (a control 10 pixels wide) shows no curve and takes no mouse.
// editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

// The parameter's data, little-endian. Each word packs four 7-bit values, point 0 in the most
// significant byte; bit 7 of every byte is 0.
struct PX_ScaleRecord {
    uint32_t keyPositions = 0x30405060u;
    uint32_t keyLevels = 0x7f7f7f7fu;
    uint32_t velocityPositions = 0x30405060u;
    uint32_t velocityLevels = 0x7f7f7f7fu;
};
static_assert(sizeof(PX_ScaleRecord) == 16, "the parameter's record is 16 bytes");

class PX_View_Scale4 : public PX_ViewControl {
public:
    enum Port : int32_t { kScalePort = 0, kMeterPort = 1 };
    enum Slot : int32_t { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMeter };
    static constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(PX_ScaleRecord));
    static constexpr uint32_t kPointMask = 0x7f7f7f7fu;
    // The plot is the bounds inset by this much on every side.
    static constexpr float kPlotInset = 5.0f;
    // Squared pixels: a point farther from the press than 7 pixels is not grabbed.
    static constexpr float kGrabDistance = 49.0f;
    // Menu command "secondary": item 1 of the control's own kind 5.
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kSecondaryItem = 1;

    PX_View_Scale4(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // Point i (0 to 3) of a packed word, and the word with point i set to v (held to 0..127).
    static int32_t pointOf(uint32_t word, int32_t i);
    static uint32_t withPoint(uint32_t word, int32_t i, int32_t v);
    // The bounds inset by kPlotInset.
    static PX_Rect plotOf(const PX_Rect& bounds);
    // The face the scale and step controls share: "Background" fills the bounds, "Border" frames
    // them with a line of 0.8, the graphic slot 0 is drawn over them at full value.
    static void drawFace(PX_ViewControl* control, PX_Context* context);
    // Whether the plot has width and height to map the mouse and the curve; the first plot without
    // them logs once per control (the flag), later ones stay quiet until a usable plot returns.
    static bool usablePlot(const PX_ViewControl* control, const PX_Rect& plot, bool* logged);

    // Writes the value to the port's parameter through the bridge, then starts status record 0 with
    // the parameter's module and the title; answers the record for its value text (none without a
    // bound parameter, a bridge or the record).
    static PX_StatusRecord* writeWithStatus(PX_ViewControl* control, int32_t port, const float* value,
                                            const char* title);

    //--- own operations ----------------------------------------------------------------------------
    // Screen position of point i of the words in the plot (the bounds inset, taken anew each time): velocity
    // mode x = v / 127, key mode the key minus 20 over 90 (clamped to 0..90); y = 1 - level / 127 from the
    // top.
    PX_Point velocityPoint(uint32_t positions, uint32_t levels, int32_t i) const;
    PX_Point keyPoint(uint32_t positions, uint32_t levels, int32_t i) const;
    // The point of the current mode.
    PX_Point screenPoint(int32_t i) const;
    const PX_ScaleRecord& getRecord() const { return record; }

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0 copies the parameter's data (its declared size, at most 16 bytes) unless the pointer
    // is the control's own record.
    void setParameterValue(int32_t port, const float* value) override;
    // Port 0: the parameter, then "Key Scale" or "Velocity Scale" and the edited point in status
    // record 0.
    void setParameter(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The base entries, a separator, "secondary" (checked while scaleVal is set).
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    // The base lines, then "scaleVal" as 'YES' while it is set.
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------------
    int32_t scaleVal = 0; // 0 key scale, 1 velocity scale

private:
    uint32_t& positions() { return scaleVal ? record.velocityPositions : record.keyPositions; }
    uint32_t& levels() { return scaleVal ? record.velocityLevels : record.keyLevels; }
    // The record to the parameter (a bound port) or to the control alone.
    void sendRecord();
    // Moves the grabbed point to the dragged position and keeps the points ordered.
    void dragTo(PX_Point point);

    PX_ScaleRecord record;
    int32_t grabbed = -1;
    PX_Point lastMouse;
    PX_Point dragged;
    int32_t lastPosition = 0;
    int32_t lastLevel = 0;
    bool plotLogged = false;
};
