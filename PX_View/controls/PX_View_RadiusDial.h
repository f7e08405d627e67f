// PX_View_RadiusDial ("RadiusDial"): two parameters as polar coordinates. A ball graphic sits at
// the angle (0 to the angle parameter's maximum is one clockwise turn, starting 45 degrees
// counter-clockwise of straight up) and at the radius (0 at the centre, the radius parameter's
// maximum where the ball touches the edge). Dragging the ball sets both; dragging elsewhere turns
// the angle only, wrapping by whole turns. Two read-back parameters of the audio side place a
// meter graphic under the ball, polled at each timer tick. The wheel is swallowed.
//
// An angle maximum of 0 or below (or a radius maximum of 0) places the graphics at the centre;
// with it the angle is held to its range instead of wrapping. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_RadiusDial : public PX_ViewControl {
public:
    enum Port : int32_t { kAngle = 0, kRadius = 1, kAngleMeter = 2, kRadiusMeter = 3 };
    enum Slot : int32_t { kBackground = 0, kBall = 1, kMeter = 2 };
    enum DragMode : int32_t { kAngleDrag = 0, kBallDrag = 1 };
    // Read-back changes smaller than these do not move the meter mark.
    static constexpr float kAngleMeterThreshold = 0.01f;
    static constexpr float kRadiusMeterThreshold = 1.0f;

    PX_View_RadiusDial(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The rectangle of a graphic of that size placed at the angle and radius.
    PX_Rect placement(float gw, float gh, float angleValue, float radiusValue) const;
    // The angle wrapped into 0..angleMaximum by whole turns (held to the range without a maximum
    // above 0); a value that is no number stays as it is.
    float wrapAngle(double v) const;
    static float travelFactorOf(float range);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    void timer() override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    void draw(PX_Context* context) override;

    //--- fields --------------------------------------------------------------------------------------
    float angleMinimum = 0.0f;
    float angleMaximum = 100.0f;
    float angleDefault = 50.0f;
    float radiusMinimum = 0.0f;
    float radiusMaximum = 100.0f;
    float radiusDefault = 50.0f;
    float angle = 50.0f;
    float radius = 50.0f;
    float angleMeter = 0.0f;
    float radiusMeter = 0.0f;
    int32_t dragMode = kAngleDrag;
    float dragStartAngle = 0.0f;
    PX_Point lastPoint;
    PX_Point ballCentre;
    float travelFactor = 1.0f;

private:
    void drawPlaced(PX_Context* context, int32_t slot, float angleValue, float radiusValue);
    void send(int32_t port, float v);
};
