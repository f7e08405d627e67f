/*
 * Answers, for a point on a primitive, the direction from this light to the point and the
 * intensity reaching it. position puts the light at the centre of its bounds, moved by the signed
 * squares of x and y, with z as a signed square. rayTo turns that position into a squared distance
 * and a unit direction. lightHard gives full brightness unless another primitive of the context is
 * hit nearer than the point. lightSoft scales brightness by where the nearest occluder lies, and
 * prepareLight sets the colour and softnessFactor from the colour list and softness.
 */
#include "PX_View/controls/PX_ViewLight.h"

#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

// The single colour slot, matching the count of 1 passed to init.
constexpr char kLightColours[][32] = {"Light"};
// A menu item whose value has these low 16 bits is swallowed by performMenuCommand.
constexpr int32_t kIgnoredKind = 5;

float squaredDistance(const PX_Point3& a, const PX_Point3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Casts the ray from the light along the unit direction at every primitive of the context but the
// one being lit, its point and distance preset to 0; hands each answer (hit flag, squared
// distance of the reported point from the light, distance value) to the visitor, which answers
// false to stop.
template <typename Visit>
void castAtOthers(PX_Context* lights, const PX_ContextPrimitive* lit, const PX_Point3& light,
                  const PX_Point3& unit, Visit visit) {
    // A null context has no primitives to test, so nothing shadows or occludes.
    const int32_t count = lights ? lights->getNumPrimitives() : 0;
    for (int32_t i = 0; i < count; ++i) {
        PX_ContextPrimitive* other = lights->getPrimitive(i);
        if (!other || other == lit) continue;
        PX_Point3 hit, normal;
        float distance = 0.0f;
        const bool hits = other->intersect(light, unit, hit, normal, distance);
        if (!visit(hits, squaredDistance(hit, light), distance)) return;
    }
}

} // namespace

PX_ViewLight::PX_ViewLight(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "ViewLight %d", serialNumber);
    init(PX_ControlType::kLightOrPrimitive, 0, nullptr, 0, nullptr, 1, kLightColours, 0, nullptr, false);
    visible = true;
}

PX_ViewControl* PX_ViewLight::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_ViewLight(viewManager, rect);
}

const PX_ControlPrototype* PX_ViewLight::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("ViewLight");
}

int32_t PX_ViewLight::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // n counts the base's descriptors; the light's own rows are appended after them.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        PX_View_Knob::describe(D::kFloat, "x", nullptr, &x, -100, 100, 0, 1),
        PX_View_Knob::describe(D::kFloat, "y", nullptr, &y, -100, 100, 0, 1),
        PX_View_Knob::describe(D::kFloat, "z", nullptr, &z, -100, 100, 0, 1),
        PX_View_Knob::describe(D::kFloat, "brightness", nullptr, &brightness, 0, 100, 1, 0.01f),
        PX_View_Knob::describe(D::kFloat, "fallOff", nullptr, &fallOff, 0, 1, 1, 0.01f),
        PX_View_Knob::describe(D::kFloat, "specularity", nullptr, &specularity, 0, 1, 1, 0.01f),
        PX_View_Knob::describe(D::kFloat, "softness", nullptr, &softness, 0, 10, 1, 0.01f),
        PX_View_Knob::describe(D::kFloat, "size", nullptr, &size, 1, 100, 1, 0.01f),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}

PX_Rect PX_ViewLight::getPaintBounds() const {
    const PX_ViewControl* parentControl = asControl(parent);
    // Without a control parent, the light's own bounds are used.
    return parentControl ? parentControl->getBounds() : bounds;
}

bool PX_ViewLight::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Answering true reports the command as handled, so the base never sees it.
    if (chosen > 0 && record && (record->value & 0xFFFF) == kIgnoredKind) return true;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

PX_Point3 PX_ViewLight::position() const {
    // Signed squares keep the sign and grow the reach: with bounds x=10 and w=20, x=-3 puts the
    // light at 20-9=11.
    return {std::fabs(x) * x + bounds.x + bounds.w * 0.5f, std::fabs(y) * y + bounds.y + bounds.h * 0.5f,
            std::fabs(z) * z};
}

void PX_ViewLight::rayTo(const PX_Point3& point, PX_Point3& light, float& squared, PX_Point3& unit) const {
    light = position();
    const PX_Point3 d{point.x - light.x, point.y - light.y, point.z - light.z};
    squared = d.x * d.x + d.y * d.y + d.z * d.z;
    const float length = std::sqrt(squared);
    // A light exactly at the point gets a unit straight down -z, so callers always receive a
    // defined direction.
    unit = length > 0.0f ? PX_Point3{d.x / length, d.y / length, d.z / length} : PX_Point3{0.0f, 0.0f, -1.0f};
}

bool PX_ViewLight::lightHard(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                             PX_Point3& direction, float& intensity) {
    PX_Point3 light, unit;
    float squared = 0.0f;
    rayTo(point, light, squared, unit);
    bool shadowed = false;
    castAtOthers(lights, primitive, light, unit, [&](bool hits, float reported, float) {
        // Only a hit nearer to the light than the lit point shadows, and the first such hit stops
        // the search.
        shadowed = hits && reported < squared;
        return !shadowed;
    });
    // When shadowed, direction and intensity are left untouched.
    if (shadowed) return false;
    direction = unit;
    intensity = brightness;
    return true;
}

bool PX_ViewLight::lightSoft(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                             PX_Point3& direction, float& intensity) {
    // A skin size below 1 counts as 1 (it would divide by less than 1 and brighten the shadow).
    if (!(size > 1.0f)) return lightHard(lights, primitive, point, direction, intensity);
    PX_Point3 light, unit;
    float squared = 0.0f;
    rayTo(point, light, squared, unit);
    direction = unit;
    // The light sits on the point, so no occluder can lie between them; false only when brightness
    // is 0.
    if (squared <= 0.0f) {
        intensity = brightness;
        return intensity != 0.0f;
    }
    // Without an occluder, v is worked out from kFarDistance and squared/squared=1.
    float nearest = kFarDistance;
    float occluder = squared;
    // The hit flag is not looked at: a miss reports the preset point and distance.
    castAtOthers(lights, primitive, light, unit, [&](bool, float reported, float distance) {
        // A point reported at the light itself would divide by zero: no occluder.
        if (reported > 0.0f && reported < squared && distance < nearest) {
            nearest = distance;
            occluder = reported;
        }
        return true;
    });
    // For example, with squared=100, occluder=64, nearest=0.5 and size=2: v=1.5625*0.125≈0.195, so
    // intensity≈0.598*brightness. The clamp keeps the intensity between 0 and brightness.
    const float v = std::clamp(squared / occluder * (nearest / (size * size)), -1.0f, 1.0f);
    intensity = brightness * 0.5f * (v + 1.0f);
    return intensity != 0.0f;
}

void PX_ViewLight::prepareLight() {
    PX_Colour* chosen = colours.empty() ? nullptr : colours[0];
    // Falls back to the manager's "white", then to opaque white channels when neither exists.
    if (!chosen && viewMan) chosen = viewMan->findColour("white");
    if (chosen)
        colour.copyRGBA(*chosen);
    else
        colour.setChannels(1.0f, 1.0f, 1.0f, 1.0f);
    // Softness 0 gives 1 and softness 2 gives 0.25; the descriptor's range of 0..10 keeps it at
    // 1/1024 or more.
    softnessFactor = 1.0f / std::pow(2.0f, softness);
}
