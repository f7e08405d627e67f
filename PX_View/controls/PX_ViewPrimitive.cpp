/*
 * Draws one shaded solid per control by ray casting. render prepares the colours and geometry,
 * then casts one ray per pixel straight down from kRayHeight. intersect picks the ball, disc or
 * slab test by baseShape, and shade adds up ambient, diffuse and specular light from the context's
 * lights for each hit. Every intersection and shade call reads the prepared fields (C, P1, P2,
 * bevelWidth, specBase and the four colours), so prepare must run first; render calls it itself.
 * Small vector helpers in the unnamed namespace do the arithmetic.
 */
#include "PX_View/controls/PX_ViewPrimitive.h"

#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

// These arrays feed init in the constructor, whose counts (1 port, 4 colours, 2 graphics) must
// match them.
constexpr int32_t kFloatKinds[] = {k_float};
constexpr PX_PortDefinition kPorts[] = {{0, "Value", 1, kFloatKinds}};
constexpr char kColourNames[][32] = {"Diffuse", "Specular", "Ambient", "Reflection"};
constexpr char kGraphicNames[][32] = {"Shape", "ReflectionMap"};
// performMenuCommand compares this with the low 16 bits of a menu item's value.
constexpr int32_t kIgnoredKind = 5;
constexpr PX_Point3 kUp{0.0f, 0.0f, 1.0f};

PX_Point3 add(const PX_Point3& a, const PX_Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
PX_Point3 sub(const PX_Point3& a, const PX_Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
PX_Point3 times(const PX_Point3& a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float dot(const PX_Point3& a, const PX_Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The unit vector along v; the fallback for a vector of no length (or no number).
PX_Point3 unit(const PX_Point3& v, const PX_Point3& fallback) {
    const float length = std::sqrt(dot(v, v));
    // A zero or infinite length would yield no number, so such vectors take the fallback. For
    // example, (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    return length > 0.0f && std::isfinite(length) ? times(v, 1.0f / length) : fallback;
}
// A shading value as a byte: clamped to 0..1 (no number counts as 0), then trunc(v x 255 + 0.5).
uint8_t toByte(float v) {
    if (!std::isfinite(v)) v = 0.0f;
    // Adding 0.5 before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
    // 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

PX_ViewPrimitive::PX_ViewPrimitive(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "ViewPrimitive %d", serialNumber);
    init(PX_ControlType::kLightOrPrimitive, 1, kPorts, 0, nullptr, 4, kColourNames, 2, kGraphicNames, false);
}

PX_ViewControl* PX_ViewPrimitive::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_ViewPrimitive(viewManager, rect);
}

const PX_ControlPrototype* PX_ViewPrimitive::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("ViewPrimitive");
}

int32_t PX_ViewPrimitive::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // The base's descriptors come first; the rows below follow in this order, each bound to the
    // member it edits.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        PX_View_Knob::describe(D::kFloat, "specular", nullptr, &specular, 0, 100, 50, 1),
        PX_View_Knob::describe(D::kFloat, "specDepth", nullptr, &specDepth, 0, 1, 0.1f, 0.01f),
        PX_View_Knob::describe(D::kFloat, "ambient", nullptr, &ambient, 0, 1, 0.8f, 0.01f),
        PX_View_Knob::describe(D::kFloat, "diffuse", nullptr, &diffuse, 0, 1, 0.1f, 0.01f),
        PX_View_Knob::describe(D::kFloat, "reflection", nullptr, &reflection, 0, 1, 0, 0.01f),
        PX_View_Knob::describe(D::kInteger, "baseShape", nullptr, &baseShape, 0, 3, 0, 1),
        PX_View_Knob::describe(D::kInteger, "capStyle", nullptr, &capStyle, 0, 2, 0, 1),
        PX_View_Knob::describe(D::kFloat, "radius", nullptr, &radius, 0.2f, 10, 1, 0.1f),
        PX_View_Knob::describe(D::kFloat, "bevel", nullptr, &bevel, 0, 1, 0.1f, 0.01f),
        PX_View_Knob::describe(D::kFloat, "extrusion", nullptr, &extrusion, 0, 100, 10, 1),
        PX_View_Knob::describe(D::kFloat, "extent1", nullptr, &extent1, 0.1f, 1, 0.5f, 0.01f),
        PX_View_Knob::describe(D::kFloat, "extent2", nullptr, &extent2, 0.1f, 1, 0.4f, 0.01f),
        PX_View_Knob::describe(D::kYesNo, "parent bounds", nullptr, &parentBounds, 0, 1, 1, 1),
        PX_View_Knob::describe(D::kFloat, "anisotropy_density", nullptr, &anisotropy_density, 0.1f, 4, 1,
                               0.01f),
        PX_View_Knob::describe(D::kFloat, "anisotropy_height", nullptr, &anisotropy_height, 0, 2, 1, 0.01f),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}

bool PX_ViewPrimitive::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only a real choice (chosen > 0) of kind 5 is swallowed; everything else reaches the base.
    if (chosen > 0 && record && (record->value & 0xFFFF) == kIgnoredKind) return true;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

PX_Rect PX_ViewPrimitive::getPaintBounds() const {
    const PX_ViewControl* parentControl = asControl(parent);
    return parentControl ? parentControl->getBounds() : bounds;
}

void PX_ViewPrimitive::prepare() {
    // Slot 0 is "Diffuse". Without it, the view manager's "white" is used, and without that,
    // opaque white, so diffuseColour is always set.
    PX_Colour* chosen = getColour(0);
    if (!chosen && viewMan) chosen = viewMan->findColour("white");
    if (chosen)
        diffuseColour.copyRGBA(*chosen);
    else
        diffuseColour.setChannels(1.0f, 1.0f, 1.0f, 1.0f);
    PX_Colour* others[] = {&specularColour, &ambientColour, &reflectionColour};
    // Slots 1 to 3 are Specular, Ambient and Reflection. An empty slot copies the diffuse colour,
    // which is why the diffuse colour is resolved first.
    for (int32_t i = 0; i < 3; ++i) others[i]->copyRGBA(getColour(i + 1) ? *getColour(i + 1) : diffuseColour);
    // This is the base of the specular exponent: specular 5 gives 2 squared = 4, which shade
    // multiplies by the light's softness factor.
    specBase = (specular * 0.4f) * (specular * 0.4f);
    const float x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    // The cap sits at height extrusion over the rectangle's centre. A 100 x 50 rectangle at (0, 0)
    // with the default extrusion gives C = (50, 25, 10).
    C = {x + w / 2.0f, y + h / 2.0f, extrusion};
    // The slab spans w x extent1 either side of C in x and h x extent2 in y. For the rectangle
    // above with the defaults, that is x 0 to 100 and y 5 to 45.
    P1 = {C.x - w * extent1, C.y - h * extent2, 0.0f};
    P2 = {C.x + w * extent1, C.y + h * extent2, extrusion};
    // The bevel is a fraction of one fifth of the width: w 100 with bevel 0.1 gives 2 pixels.
    bevelWidth = w * 0.2f * bevel;
}

PX_Point3 PX_ViewPrimitive::surfaceNormal(const PX_Point3& point, const PX_Point3& centre) const {
    const PX_Point3 d = sub(point, centre);
    const float l = dot(d, d);
    switch (capStyle) {
    case kDome: {
        const float m = radius * bounds.w;
        // m is the dome's sphere radius. A point beyond it, or a no-number value that fails the >=
        // test, gets the level normal.
        if (!(m * m - l >= 0.0f)) return kUp;
        const float s = std::sqrt(m * m - l);
        // This is the sphere normal: straight up directly over C, tilting outwards towards the
        // rim.
        return unit({d.x, d.y, s}, kUp);
    }
    case kRipples: {
        // The ray through the centre has no direction of its own: the cap is level there.
        if (!(l > 0.0f)) return kUp;
        const float root = std::sqrt(l);
        // The phase grows with distance from the centre; density 0.01 at 100 pixels gives 1
        // radian. The sideways part follows sin and the height (cos + 1) x anisotropy_height,
        // which makes rings.
        const float m = anisotropy_density * root;
        return unit(
            {d.x * std::sin(m) / root, d.y * std::sin(m) / root, (std::cos(m) + 1.0f) * anisotropy_height},
            kUp);
    }
    default:
        return kUp;
    }
}

bool PX_ViewPrimitive::ball(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                            PX_Point3& normal, float& distance) const {
    // The ball's radius scales with the control's width only.
    const float R = radius * bounds.w;
    // along is the ray parameter of the point nearest C. It assumes a unit direction, such as
    // render's (0, 0, -1).
    const float along = dot(sub(C, origin), direction);
    const PX_Point3 nearest = add(origin, times(direction, along));
    const PX_Point3 off = sub(C, nearest);
    const float u2 = dot(off, off);
    if (!(u2 <= R * R)) return false;
    const float back = std::sqrt(R * R - u2);
    // Stepping back from the nearest point gives the entry point on the near side. For a ray from
    // z 1000 straight down over C, with C.z 10 and R 50: along is 990, back is 50, the hit is at z
    // 60 and the distance is 940.
    point = sub(nearest, times(direction, back));
    normal = unit(sub(point, C), kUp);
    distance = along - back;
    return true;
}

bool PX_ViewPrimitive::meetPlane(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                                 float& distance) const {
    if (direction.z == 0.0f) return false;
    // For render's rays with the default extrusion, this gives (10 - 1000) / -1 = 990.
    const float t = (extrusion - origin.z) / direction.z;
    if (!(t >= 0.0f)) return false;
    point = add(origin, times(direction, t));
    // z is set exactly, so rounding in the addition cannot leave the hit slightly off the plane.
    point.z = extrusion;
    distance = t;
    return true;
}

bool PX_ViewPrimitive::intersectDisc(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                                     PX_Point3& normal, float& distance) const {
    PX_Point3 H;
    float t = 0.0f;
    if (!meetPlane(origin, direction, H, t)) return false;
    const float dx = H.x - C.x, dy = H.y - C.y;
    // The disc radius is extent2 times the width, e.g. 0.4 x 100 = 40. A point exactly on the rim
    // counts as outside.
    const float reach = extent2 * bounds.w;
    if (!(dx * dx + dy * dy < reach * reach)) return false;
    point = H;
    normal = surfaceNormal(H, C);
    distance = t;
    return true;
}

bool PX_ViewPrimitive::intersectSlab(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                                     PX_Point3& normal, float& distance) const {
    PX_Point3 H;
    float t = 0.0f;
    if (!meetPlane(origin, direction, H, t)) return false;
    const float x = H.x, y = H.y;
    if (!(x > P1.x && x < P2.x && y > P1.y && y < P2.y)) return false;
    point = {x, y, extrusion};
    PX_Point3 N = surfaceNormal(point, C);
    // Within the bevel width of an edge the normal tilts outwards; "within" is strict, so a bevel
    // of 0 tilts nothing (and nothing is divided by it).
    const float b = bevelWidth;
    // Example with b = 2: one pixel in from the left edge, tx = 0.5, giving N.x = -0.5 and N.z =
    // 0.5. The x edges replace N.z while the y edges scale it, so a corner tilts both ways.
    if (x - P1.x < b) {
        const float tx = (x - P1.x) / b;
        N.x = tx - 1.0f;
        N.z = tx;
    }
    if (P2.x - x < b) {
        const float tx = (P2.x - x) / b;
        N.x = 1.0f - tx;
        N.z = tx;
    }
    if (y - P1.y < b) {
        const float ty = (y - P1.y) / b;
        N.y = ty - 1.0f;
        N.z *= ty;
    }
    if (P2.y - y < b) {
        const float ty = (P2.y - y) / b;
        N.y = 1.0f - ty;
        N.z *= ty;
    }
    // An untouched level normal is already unit length; any other normal is renormalised.
    normal = N.z == 1.0f ? N : unit(N, kUp);
    distance = t;
    return true;
}

bool PX_ViewPrimitive::intersect(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                                 PX_Point3& normal, float& distance) {
    switch (baseShape) {
    case kDisc:
        return intersectDisc(origin, direction, point, normal, distance);
    case kSlab:
        return intersectSlab(origin, direction, point, normal, distance);
    default:
        return ball(origin, direction, point, normal, distance);
    }
}

void PX_ViewPrimitive::shade(PX_Context* context, const PX_Point3& direction, const PX_Point3& point,
                             const PX_Point3& normal, float rgb[3]) {
    // Ambient light is the starting colour that each light adds to. Nothing is clamped here;
    // toByte does that later.
    rgb[0] = ambient * ambientColour.getRed();
    rgb[1] = ambient * ambientColour.getGreen();
    rgb[2] = ambient * ambientColour.getBlue();
    // L points from the light towards the point, so the normal is flipped to compare with it. A
    // light straight above a level cap gives dot((0, 0, -1), (0, 0, -1)) = 1.
    const PX_Point3 inward = times(normal, -1.0f);
    // Lights beyond kMaxLights are ignored, and without a context there are none.
    const int32_t count = context ? std::min(context->getNumLights(), PX_Context::kMaxLights) : 0;
    for (int32_t i = 0; i < count; ++i) {
        PX_ContextLight* light = context->getLight(i);
        PX_Point3 L;
        float k = 0.0f;
        // A light that reports false (shadowed or of zero intensity) adds nothing.
        if (!light || !light->lightSoft(context, this, point, L, k)) continue;
        const PX_Colour& lc = light->getLightColour();
        // The light colour's alpha scales its intensity.
        k *= lc.getAlpha();
        const float lightRGB[3] = {lc.getRed(), lc.getGreen(), lc.getBlue()};
        const float nd = dot(L, inward) * diffuseColour.getAlpha() * diffuse;
        if (nd > 0.0f) {
            const float diffuseRGB[3] = {diffuseColour.getRed(), diffuseColour.getGreen(),
                                         diffuseColour.getBlue()};
            for (int32_t c = 0; c < 3; ++c) rgb[c] += lightRGB[c] * nd * diffuse * k * diffuseRGB[c];
        }
        // This is the half vector between the view direction and L. If the two cancel, the zero
        // fallback makes s 0, so there is no glint. With both pointing straight down, s is 1.
        const float s = dot(unit(add(direction, L), {}), inward);
        if (s > 0.0f) {
            // The exponent is softness factor x specBase, e.g. 0.5 x 4 = 2, so s = 0.8 gives 0.64
            // before intensity and specularity scale it.
            const float glint = std::pow(s, light->getSoftnessFactor() * specBase) * k *
                                light->getSpecularity() * specularColour.getAlpha();
            const float specularRGB[3] = {specularColour.getRed(), specularColour.getGreen(),
                                          specularColour.getBlue()};
            for (int32_t c = 0; c < 3; ++c) rgb[c] += glint * lightRGB[c] * specularRGB[c];
        }
    }
}

void PX_ViewPrimitive::render(PX_Context* context) {
    // Drawing needs an off-screen context with a pixel buffer.
    if (!context || !context->getPixels()) {
        PX_STD::print("but not offscreen...");
        return;
    }
    // prepare runs on every render, so changed properties and colours take effect at once.
    prepare();
    const PX_Point origin = context->getOrigin();
    // Only the row offset is truncated; the column offset keeps its fraction.
    const float rowShift = std::trunc(origin.y);
    const PX_Point3 down{0.0f, 0.0f, -1.0f};
    const int32_t w = context->getWidth(), h = context->getHeight();
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            // Pixel (c, r) becomes an editor position by removing the context origin, and the ray
            // starts kRayHeight above it.
            const PX_Point3 from{static_cast<float>(c) - origin.x, static_cast<float>(r) - rowShift,
                                 kRayHeight};
            PX_Point3 point, normal;
            float distance = 0.0f;
            // Pixels that miss keep whatever the context already held.
            if (!intersect(from, down, point, normal, distance)) continue;
            float rgb[3];
            shade(context, down, point, normal, rgb);
            PX_Pixel pixel = context->getPixel(c, r);
            // The shaded colour is fully opaque, so blending it source-over replaces the pixel.
            pixel.blendSourceOver({toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]), 255});
            context->setPixel(c, r, pixel);
        }
}
