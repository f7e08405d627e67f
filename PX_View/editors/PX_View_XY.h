// PX_View_XY ("XY"): a square pad that sets two parameters at once, the mouse's horizontal
// position the "X Value" port, its vertical position the "Y Value" port (up is the larger value).
// A puck graphic, else the outline of a small square in the "Value" colour, shows the pair.
//
// The pad keeps positions (the parameters' values through their travel curves), so on a skewed
// parameter the puck follows the mouse; a double click sets both parameters' defaults in their own
// units. A pad whose range is empty or whose inner side (the side less 7 pixels) is not above 0
// shows no mark and takes no drag, logged once. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_XY : public PX_ViewControl {
public:
    enum Slot : int32_t { kBackground = 0, kPuck = 1 };
    enum Colour : int32_t { kBackgroundColour = 0, kBorderColour = 1, kValueColour = 2 };
    // The inner area starts 3 pixels in and is 7 pixels narrower than the pad.
    static constexpr float kInnerOffset = 3.0f;
    static constexpr float kInnerShrink = 7.0f;

    PX_View_XY(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0 takes the X range and default, port 1 the Y range and default (in positions).
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // The right button opens the context menu (owner 0); any other press drags.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // One more drag at the release point.
    void mouseUp(PX_Point point) override;
    void draw(PX_Context* context) override;
    // Children are placed relative to the pad.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;

    //--- fields --------------------------------------------------------------------------------
    float xMinimum = -100.0f, xMaximum = 100.0f, xDefault = 0.0f, xValue = 0.0f;
    float yMinimum = -100.0f, yMaximum = 100.0f, yDefault = 0.0f, yValue = 0.0f;
    PX_Point pressPoint;

private:
    // Whether the pad can place a mark and take a drag; logs the first refusal.
    bool usable();
    bool refusalLogged = false;
};
