/*
 * Draws an angle and a radius parameter as a ball on a dial, with a meter mark placed the same way
 * from two read-back parameters. connectParameterPort takes each range and setParameterValue keeps
 * the latest values. draw places both graphics through placement. mouseDown picks the drag mode by
 * whether the press hits the ball, and mouseDrag then reads that mode with lastPoint and
 * ballCentre. New values go out through send, which drops any that are not finite.
 */
#include "PX_View/controls/PX_View_RadiusDial.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The ports follow the Port enum, because setParameterValue indexes its field array by port
// number.
constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr PX_PortDefinition kPorts[] = {{0, "RadiusDial Angle", 2, kFloatKinds},
                                        {1, "RadiusDial Radius", 2, kFloatKinds},
                                        {2, "RadiusDial AngleMeter", 1, kMeterKinds},
                                        {3, "RadiusDial RadiusMeter", 1, kMeterKinds}};
constexpr char kGraphics[][32] = {"RadiusDialBackground", "RadiusDialBall", "RadiusDialMeter"};

} // namespace

PX_View_RadiusDial::PX_View_RadiusDial(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "RadiusDial %d", serialNumber);
    init(0, 4, kPorts, 0, nullptr, 0, nullptr, 3, kGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_RadiusDial::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_RadiusDial(viewManager, rect);
}

const PX_ControlPrototype* PX_View_RadiusDial::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("RadiusDial");
}

float PX_View_RadiusDial::travelFactorOf(float range) {
    return PX_View_Knob::travelFactorOf(range, {{320.0f, 4.0f}, {190.0f, 3.0f}, {130.0f, 2.0f}});
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_RadiusDial::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only the angle's range sets travelFactor, and only the angle drag uses it. A rejected
    // parameter leaves the old range but still reaches the base class.
    if (port && portAccepts(port, info)) {
        if (port == getPort(kAngle)) {
            angleMinimum = info->minValue;
            angleMaximum = info->maxValue;
            angleDefault = info->defaultValue;
            travelFactor = travelFactorOf(angleMaximum - angleMinimum);
        } else if (port == getPort(kRadius)) {
            radiusMinimum = info->minValue;
            radiusMaximum = info->maxValue;
            radiusDefault = info->defaultValue;
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_RadiusDial::setParameterValue(int32_t port, const float* value) {
    // The array follows the Port enum, so the bounds check below is what keeps the index valid. A
    // null or non-finite value leaves the field as it was but is still handed on.
    float* fields[] = {&angle, &radius, &angleMeter, &radiusMeter};
    if (port < 0 || port > kRadiusMeter) return;
    if (value && std::isfinite(*value)) *fields[port] = *value;
    PX_ViewControl::setParameterValue(port, value);
}

void PX_View_RadiusDial::send(int32_t port, float v) {
    if (std::isfinite(v)) changeValue(port, &v);
}

void PX_View_RadiusDial::timer() {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    // The shown values are copied before the loop. If the angle meter shows 0.50 and the provider
    // holds 0.505, the difference of 0.005 is under 0.01, so the mark stays where it is.
    const struct {
        int32_t port;
        float shown, threshold;
    } meters[] = {{kAngleMeter, angleMeter, kAngleMeterThreshold},
                  {kRadiusMeter, radiusMeter, kRadiusMeterThreshold}};
    for (const auto& meter : meters) {
        const ParameterInfo* info = ports[static_cast<std::size_t>(meter.port)].parameter;
        const float* current = info ? provider->getParameterValueAddress(info->ParamID) : nullptr;
        if (current && std::isfinite(*current) && std::fabs(*current - meter.shown) > meter.threshold)
            setParameterValue(meter.port, current);
    }
}

//--- placement and drawing ---------------------------------------------------------------------------

float PX_View_RadiusDial::wrapAngle(double v) const {
    const double m = angleMaximum;
    if (!std::isfinite(v)) return static_cast<float>(v);
    if (!(m > 0.0))
        return static_cast<float>(std::clamp(v, static_cast<double>(std::min(angleMinimum, angleMaximum)),
                                             static_cast<double>(std::max(angleMinimum, angleMaximum))));
    return static_cast<float>(PX_View_Knob::wrapTurns(v, m));
}

PX_Rect PX_View_RadiusDial::placement(float gw, float gh, float angleValue, float radiusValue) const {
    const double x0 = bounds.x + (bounds.w - gw) / 2.0, y0 = bounds.y + (bounds.h - gh) / 2.0;
    // A value equal to the maximum is one full turn, and the quarter-pi shift puts 0 up and to the
    // left. With a maximum of 100, a value of 25 gives a = pi/4, which moves the graphic equally
    // right and up.
    const double a =
        static_cast<double>(angleValue) / angleMaximum * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
    // The distance scales with the dial's width only. With a 100-wide dial, a 20-wide ball and
    // radius 50 of 100, d is 40 x 0.5 = 20.
    const double d = (bounds.w - gw) / 2.0 * radiusValue / radiusMaximum;
    // A maximum of 0 (or below, for the angle) has no place on the circle: the centre.
    if (!(angleMaximum > 0.0f) || radiusMaximum == 0.0f || !std::isfinite(a) || !std::isfinite(d))
        return {static_cast<float>(x0), static_cast<float>(y0), gw, gh};
    return {static_cast<float>(x0 + std::sin(a) * d), static_cast<float>(y0 - std::cos(a) * d), gw, gh};
}

void PX_View_RadiusDial::drawPlaced(PX_Context* context, int32_t slot, float angleValue, float radiusValue) {
    PX_Graphic* graphic = getGraphic(slot);
    if (!graphic) return;
    PX_View_Knob::drawSlot(this, context, slot,
                           placement(graphic->getWidth(), graphic->getHeight(), angleValue, radiusValue),
                           1.0f, 0);
}

void PX_View_RadiusDial::draw(PX_Context* context) {
    if (!context) return;
    // The ball is drawn last, so it covers the meter mark.
    PX_View_Knob::drawSlot(this, context, kBackground, bounds, 1.0f, 0);
    drawPlaced(context, kMeter, angleMeter, radiusMeter);
    drawPlaced(context, kBall, angle, radius);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_RadiusDial::mouseDown(PX_Point point, int32_t modifiers) {
    lastPoint = point;
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        PX_View_Knob::openContextMenu(this, point);
        return false;
    }
    if (PX_Graphic* ball = getGraphic(kBall)) {
        // The ball is hit-tested where it currently sits. ballCentre then starts at the ball's
        // centre and follows the mouse deltas, so the grab offset inside the ball is kept.
        const PX_Rect at = placement(ball->getWidth(), ball->getHeight(), angle, radius);
        if (at.holds(point)) {
            setParameter(kRadius, &radius);
            ballCentre = {at.x + at.w / 2.0f, at.y + at.h / 2.0f};
            dragMode = kBallDrag;
            return true;
        }
    }
    dragStartAngle = angle;
    dragMode = kAngleDrag;
    setParameter(kAngle, &angle);
    return true;
}

void PX_View_RadiusDial::mouseDrag(PX_Point point) {
    PX_Graphic* ball = getGraphic(kBall);
    if (dragMode == kBallDrag && ball) {
        ballCentre.x += point.x - lastPoint.x;
        ballCentre.y += point.y - lastPoint.y;
        lastPoint = point;
        const double ex = (bounds.x + bounds.w / 2.0) - ballCentre.x;
        const double ey = (bounds.y + bounds.h / 2.0) - ballCentre.y;
        const double travel = (bounds.w - ball->getWidth()) / 2.0;
        // A ball as wide as the dial has no travel: radius 0 rather than 0 / 0.
        double newRadius = travel > 0.0 ? std::sqrt(ex * ex + ey * ey) / travel * radiusMaximum : 0.0;
        // With 40 pixels of travel, a ball 20 pixels from the centre and a maximum of 100 give a
        // radius of 50. A ball dragged past the edge is held to the maximum.
        newRadius = std::min(newRadius, static_cast<double>(radiusMaximum));
        // With the ball straight above the centre, atan2 gives 0 and turn is 0.125, which
        // placement maps back to straight up. With the ball to the right, turn is 0.375, a quarter
        // turn further clockwise. wrapAngle folds turns outside 0..1 back into range.
        const double turn = -(std::atan2(ex, ey) / (2.0 * std::numbers::pi) - 0.125);
        send(kAngle, wrapAngle(turn * angleMaximum));
        send(kRadius, static_cast<float>(newRadius));
        return;
    }
    // lastPoint stays at the press point during an angle drag. Each pixel upward adds 0.5 x
    // travelFactor, so 20 pixels up with travelFactor 2 adds 20 to the angle held at the press.
    const float v =
        wrapAngle((static_cast<double>(lastPoint.y) - point.y) * 0.5 * travelFactor + dragStartAngle);
    if (v != angle) send(kAngle, v);
}

void PX_View_RadiusDial::mouseUp(PX_Point point) {
    // The release point is applied as a final drag step. dragMode is left for the next press to
    // set.
    mouseDrag(point);
}
