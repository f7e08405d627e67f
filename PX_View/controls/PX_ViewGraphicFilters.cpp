/*
 * Controls that, each time they are drawn, change their parent control's pixels in place before
 * the base drawing runs. The common base finds the target context (the parent's off-screen image,
 * or a sibling's off-screen image of the parent's size), calls the subclass's runFilter, and
 * handles property listing, skin writing and start values from the rows each subclass returns from
 * getOwnProperties. The subclasses cover a tone, blur, noise, colour and overlay chain, an emboss
 * from alpha, a highlight, shade and drop shadow built in a reused byte buffer, and Perlin noise.
 * Each subclass constructor calls applyStartValues after its members exist.
 */
#include "PX_View/controls/PX_ViewGraphicFilters.h"

#include "PX_View/controls/PX_View_Knob.h"

#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_NoiseRenderers.h"
#include "PX_View/render/PX_Pixel.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using D = PX_PropertyDescriptor;

// Each table names the single colour slot of one subclass. getColour(0) reads it.
constexpr char kOverlayColour[][32] = {"Overlay"};
constexpr char kHighlightColour[][32] = {"Highlight"};
constexpr char kNoiseColour[][32] = {"NoiseGradient"};

using Own = PX_View_GraphicFilter::OwnProperty;

// A property row: the descriptor and the value a new control starts with (its default unless given).
Own own(int32_t type, const char* name, void* member, float minValue, float maxValue, float defaultValue,
        float step, float start = NAN, const char (*valueNames)[32] = nullptr) {
    // A NaN start, the default, means a new control starts at the descriptor's default value.
    return {PX_View_Knob::describe(type, name, valueNames, member, minValue, maxValue, defaultValue, step),
            std::isnan(start) ? defaultValue : start};
}

// Whether the member holds the value v.
bool holds(const D& d, float v) {
    // Yes/no members hold true only for 1.0, and integers compare after truncation. Other types
    // always count as holding the value.
    switch (d.type) {
    case D::kFloat:
        return *static_cast<const float*>(d.member) == v;
    case D::kInteger:
        return *static_cast<const int32_t*>(d.member) == static_cast<int32_t>(v);
    case D::kYesNo:
        return *static_cast<const bool*>(d.member) == (v == 1.0f);
    default:
        return true;
    }
}

// The value held to lo..hi; a value that is no number takes the fallback.
float within(float v, float lo, float hi, float fallback) {
    // NaN takes the fallback, and infinities are clamped like any other value.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

// Approximately v / 255 rounded up for v up to 255 * 255, e.g. 200 * 255 = 51000 gives 200, 128 *
// 255 gives 128, and 0 gives 0.
uint8_t round8(int v) {
    return static_cast<uint8_t>((v + 255) >> 8);
}

const PX_ViewControl* parentControl(const PX_ViewControl* c) {
    // The result is null when the parent is missing or is not a view control. findTarget and
    // getPaintBounds then fall back.
    return dynamic_cast<const PX_ViewControl*>(c->parent);
}

} // namespace

//--- common ---------------------------------------------------------------------------------------

PX_View_GraphicFilter::PX_View_GraphicFilter(PX_ViewMan* viewManager, const PX_Rect* rect,
                                             const char* nameFormat, int32_t numColours,
                                             const char (*colourNames)[32])
    : PX_ViewControl(viewManager, rect) {
    PX_STD::Sprintf(name, nameFormat, serialNumber);
    init(PX_ControlType::kGraphicFilter, 0, nullptr, 0, nullptr, numColours, colourNames, 0, nullptr, false);
}

// When useParentBounds is set and a parent control exists, the parent's bounds are used. Otherwise
// the control's own bounds are used.
PX_Rect PX_View_GraphicFilter::getPaintBounds() const {
    const PX_ViewControl* p = parentControl(this);
    return p && useParentBounds ? p->getBounds() : bounds;
}

int32_t PX_View_GraphicFilter::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    // The base rows come first, then the subclass rows, appended within room by D::append.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    OwnProperty rows[kMaxOwnProperties];
    const int32_t count = getOwnProperties(rows);
    for (int32_t i = 0; i < count; ++i) n = D::append(list, n, room, rows[i].descriptor);
    return n;
}

void PX_View_GraphicFilter::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    OwnProperty rows[kMaxOwnProperties];
    const int32_t count = getOwnProperties(rows);
    for (int32_t i = 0; i < count; ++i) {
        const D& d = rows[i].descriptor;
        // A row is written only when its start value differs from its default and the member
        // currently holds the default.
        if (rows[i].start != d.defaultValue && holds(d, d.defaultValue))
            PX_Skin::writePropertyLine(writer, name, d, true);
    }
}

// This is called from each subclass constructor. A virtual call made from the base constructor
// would reach the base's getOwnProperties instead of the subclass's.
void PX_View_GraphicFilter::applyStartValues() {
    OwnProperty rows[kMaxOwnProperties];
    const int32_t count = getOwnProperties(rows);
    for (int32_t i = 0; i < count; ++i) {
        const D& d = rows[i].descriptor;
        if (d.type == D::kFloat) *static_cast<float*>(d.member) = rows[i].start;
        if (d.type == D::kInteger) *static_cast<int32_t*>(d.member) = static_cast<int32_t>(rows[i].start);
        if (d.type == D::kYesNo) *static_cast<bool*>(d.member) = rows[i].start == 1.0f;
    }
}

// The default target is the parent's off-screen image. Without a parent control or an image,
// nothing is filtered.
PX_Context* PX_View_GraphicFilter::findTarget(PX_Context* context) const {
    const PX_ViewControl* p = parentControl(this);
    if (!p) return nullptr;
    auto* parentImage = const_cast<PX_ViewControl*>(p)->getOffScreenContext();
    if (!parentImage) return nullptr;
    if (usesDrawnContext() && context && context != parentImage) {
        // The drawn-into context serves only when it is an off-screen image of the parent's size
        // (a surface's among the siblings): the window never is, even when the parent is as
        // large as the editor.
        bool offScreen = false;
        // The context counts as an off-screen image only if some other sibling owns it as its
        // off-screen context.
        for (PX_Tree* s = p->firstChild; s && !offScreen; s = s->next) {
            auto* sibling = dynamic_cast<PX_ViewControl*>(s);
            offScreen = sibling && sibling != this && sibling->getOffScreenContext() == context;
        }
        const PX_Rect area = p->getBounds();
        // The context must have pixels and match the parent's bounds truncated to whole pixels.
        if (offScreen && context->getPixels() && context->getWidth() == static_cast<int32_t>(area.w) &&
            context->getHeight() == static_cast<int32_t>(area.h))
            return context;
    }
    return parentImage;
}

void PX_View_GraphicFilter::drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf,
                                       bool drawOverlay, bool withSiblings) {
    const PX_Rect area = getPaintBounds();
    // The filter is skipped when the control is hidden, in edit mode, or outside the area being
    // redrawn. The base drawing below runs either way.
    if (isVisible(false) && (flags & PX_ControlFlag::kEditMode) == 0 && (!rect || area.meets(*rect))) {
        if (PX_Context* target = findTarget(context)) {
            // A target without pixels is only logged, with the subclass's message.
            if (!target->getPixels()) {
                PX_STD::print("%s", nullMessage());
            } else {
                if (logWord()) PX_STD::print("start %s", logWord());
                // The optional log word brackets the run in the log.
                runFilter(target);
                if (logWord()) PX_STD::print("finish %s", logWord());
            }
        }
    }
    PX_ViewControl::drawInRect(context, rect, drawSelf, drawOverlay, withSiblings);
}

//--- StandardFilter -------------------------------------------------------------------------------

PX_View_StandardFilter::PX_View_StandardFilter(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_GraphicFilter(viewManager, rect, "Standard Filter %d", 1, kOverlayColour) {
    // The start values are applied last, over the members' initial values.
    creator = &create;
    applyStartValues();
}

PX_ViewControl* PX_View_StandardFilter::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_StandardFilter(viewManager, rect);
}

const PX_ControlPrototype* PX_View_StandardFilter::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("StandardFilter");
}

// "Colour BlendMode" starts at kOverlay while its default is 0, so a new control overlays.
int32_t PX_View_StandardFilter::getOwnProperties(OwnProperty* rows) {
    const Own table[] = {
        own(D::kFloat, "alpha", &alpha, 0, 1, 1, 0.01f),
        own(D::kFloat, "brightness", &brightness, -1, 1, 0, 0.01f),
        own(D::kFloat, "contrast", &contrast, -1, 1, 0, 0.01f),
        own(D::kFloat, "gamma", &gamma, 0, 2, 1, 0.01f),
        own(D::kFloat, "noise", &noise, 0, 1, 0, 0.01f),
        own(D::kFloat, "gauss", &gauss, 1, 10, 1, 0.05f),
        own(D::kFloat, "hue", &hue, -1, 1, 0, 0.01f),
        own(D::kFloat, "saturation", &saturation, -1, 1, 0, 0.01f),
        own(D::kFloat, "value", &value, -1, 1, 0, 0.01f),
        own(D::kInteger, "Colour BlendMode", &colourBlendMode, 0, 10, 0, 1, PX_Pixel::kOverlay,
            kBlendModeNames),
    };
    std::copy(std::begin(table), std::end(table), rows);
    return static_cast<int32_t>(std::size(table));
}

// Order: brightness and contrast, gamma, blur, noise, hue, saturation and value, the overlay
// colour, then the fade. Each step is skipped at its neutral value.
void PX_View_StandardFilter::runFilter(PX_Context* target) {
    const float b = within(brightness, -1, 1, 0), c = within(contrast, -1, 1, 0);
    if (b != 0.0f || c != 0.0f) target->adjustBrightnessContrast(b, c);
    const float g = within(gamma, 0, 2, 1);
    if (g != 1.0f) target->applyGamma(g);
    const float radius = within(gauss, 1, 10, 1);
    if (radius > 1.0f) target->gaussianBlur(radius);
    const float grain = within(noise, 0, 1, 0);
    // The second argument comes from the position, e.g. bounds at (10, 20) gives 20010.
    if (grain > 0.0f) target->addNoise(grain, bounds.x + 1000.0f * bounds.y);
    const float h = within(hue, -1, 1, 0), s = within(saturation, -1, 1, 0), v = within(value, -1, 1, 0);
    // Hue -1..1 becomes -360..360 degrees. Saturation and value -1..1 become factors 0..2.
    if (h != 0.0f || s != 0.0f || v != 0.0f) target->adjustHueSaturation(h * 360.0f, s + 1.0f, v + 1.0f);
    if (PX_Colour* overlay = getColour(0)) {
        // "selected" (0) keeps the context's mode.
        const int32_t saved = target->getCompositeMode();
        const int32_t mode = std::clamp(colourBlendMode, 0, 10);
        if (mode > 0) target->setCompositeMode(mode);
        target->blendRect(getPaintBounds(), *overlay, 0);
        PX_STD::print("useContext->originX %f", static_cast<double>(target->getOrigin().x));
        target->setCompositeMode(saved);
    }
    // The fade runs last, so it also thins the overlay.
    const float a = within(alpha, 0, 1, 1);
    if (a < 1.0f) target->fade(a);
}

//--- BumpFilter -----------------------------------------------------------------------------------

PX_View_BumpFilter::PX_View_BumpFilter(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_GraphicFilter(viewManager, rect, "Bump %d", 0, nullptr) {
    creator = &create;
    applyStartValues();
}

PX_ViewControl* PX_View_BumpFilter::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_BumpFilter(viewManager, rect);
}

const PX_ControlPrototype* PX_View_BumpFilter::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("BumpFilter");
}

int32_t PX_View_BumpFilter::getOwnProperties(OwnProperty* rows) {
    // Both rows start at 1 and default to 0.5, so writeProperties writes a member that holds 0.5.
    rows[0] = own(D::kFloat, "highLight", &highLight, 0, 10, 0.5f, 0.01f, 1);
    rows[1] = own(D::kFloat, "shade", &shade, 0, 10, 0.5f, 0.01f, 1);
    return 2;
}

// Treats alpha as height: a 3 x 3 neighbourhood, with 0 outside the image, gives eight triangle
// normals around the centre, which are summed and normalised. The x and y parts of the normal,
// dotted with the light, brighten or darken each pixel.
void PX_View_BumpFilter::emboss(PX_Context* image) {
    if (!image) return;
    const int32_t w = image->getWidth(), h = image->getHeight();
    const float lit = within(highLight, 0, 10, 1), dark = within(shade, 0, 10, 1);
    using V = std::array<double, 3>;
    const auto sub = [](const V& a, const V& b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto unit = [](V v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0) v = {v[0] / l, v[1] / l, v[2] / l};
        return v;
    };
    // Grid index is (dy + 1) * 3 + dx + 1, so 4 is the centre. Every triangle uses it together
    // with two adjacent points.
    constexpr int kTriangles[8][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2},
                                      {3, 6, 7}, {3, 7, 4}, {4, 7, 8}, {4, 8, 5}};
    // Both x and y parts of the light are -1/sqrt(2). A flat neighbourhood gives l = 0, so t = 0
    // and round8(c * 255) leaves the pixel unchanged.
    const double light = -1.0 / std::numbers::sqrt2;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            V k[9];
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    const bool in = nx >= 0 && ny >= 0 && nx < w && ny < h;
                    const double a = in ? image->getPixel(nx, ny).a / 255.0 : 0.0;
                    k[(dy + 1) * 3 + dx + 1] = {static_cast<double>(dx), static_cast<double>(dy), a};
                }
            }
            V normal{0, 0, 0};
            for (const auto& t : kTriangles) {
                const V& A = k[t[0]];
                const V& B = k[t[1]];
                const V& C = k[t[2]];
                const V n = unit(cross(sub(B, C), sub(A, B)));
                for (int i = 0; i < 3; ++i) normal[i] += n[i];
            }
            normal = unit(normal);
            const double l = normal[0] * light + normal[1] * light;
            PX_Pixel p = image->getPixel(x, y);
            if (l < 0.0) {
                // The dark side blends towards black by t = min(1, -dark * l) * 255, and alpha
                // gains t.
                const int t = static_cast<int>(std::min(1.0, -dark * l) * 255.0);
                const int m = 255 - t;
                p.r = round8(p.r * m);
                p.g = round8(p.g * m);
                p.b = round8(p.b * m);
                p.a = static_cast<uint8_t>(t + round8(p.a * m));
            } else {
                // The lit side blends towards white, e.g. lit 1, l 0.5: t = 127, m = 128, and red
                // 200 becomes 127 + 100 = 227.
                const int t = static_cast<int>(std::min(1.0, lit * l) * 255.0);
                const int m = 255 - t;
                p.r = static_cast<uint8_t>(t + round8(p.r * m));
                p.g = static_cast<uint8_t>(t + round8(p.g * m));
                p.b = static_cast<uint8_t>(t + round8(p.b * m));
                p.a = static_cast<uint8_t>(t + round8(p.a * m));
            }
            image->setPixel(x, y, p);
        }
    }
}

//--- Shadow ---------------------------------------------------------------------------------------

PX_View_Shadow::PX_View_Shadow(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_GraphicFilter(viewManager, rect, "Shadow %d", 1, kHighlightColour) {
    creator = &create;
    applyStartValues();
}

PX_ViewControl* PX_View_Shadow::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Shadow(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Shadow::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Shadow");
}

// "inside", "depth" and "softness" start at 0 even though their defaults are 1, 0.5 and 0.5.
int32_t PX_View_Shadow::getOwnProperties(OwnProperty* rows) {
    const Own table[] = {
        own(D::kFloat, "angle", &angle, 0, 360, 45, 5),
        own(D::kFloat, "distance", &distance, 0, 20, 3, 1),
        own(D::kFloat, "blur", &blur, 0, 1, 0.5f, 0.01f),
        own(D::kFloat, "alpha", &alpha, 0, 1, 0.8f, 0.01f),
        own(D::kYesNo, "inside", &inside, 0, 1, 1, 1, 0),
        own(D::kYesNo, "ParentBounds", &useParentBounds, 0, 1, 1, 1),
        own(D::kFloat, "highLight", &highLight, 0, 4, 0, 0.01f),
        own(D::kFloat, "shade", &shade, 0, 4, 0, 0.01f),
        own(D::kFloat, "depth", &depth, 0, 1, 0.5f, 0.01f, 0),
        own(D::kFloat, "softness", &softness, 0, 1, 0.5f, 0.01f, 0),
    };
    std::copy(std::begin(table), std::end(table), rows);
    return static_cast<int32_t>(std::size(table));
}

// Copies alpha into the buffer, then smooths it along the light direction with one-pole passes.
// Bytes near edges facing that direction stay below 255, and those bytes are where paintShadow
// paints.
void PX_View_Shadow::reliefPass(PX_Context* image, float directionFraction) {
    const int32_t w = bufferWidth, h = bufferHeight;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) buffer[static_cast<size_t>(y) * w + x] = image->getPixel(x, y).a;
    }
    const double turn = 2.0 * std::numbers::pi * directionFraction;
    // At a fraction of 0.125, hd = vd = 1.414. Both are positive, so rows run left to right and
    // columns top to bottom. An axis whose component is exactly 0 gets no pass.
    const double hd = 2.0 * std::sin(turn), vd = 2.0 * std::cos(turn);
    PX_STD::print("h/v %f %f", hd, vd);
    const double dep = within(depth, 0, 1, 0), soft = within(softness, 0, 1, 0);
    // One pass along a line of n bytes, first at start, step apart.
    const auto pass = [&](size_t start, ptrdiff_t step, int32_t n, double d) {
        // s = 1 - depth * min(|d|, 1). With depth 0.5 and a run of 255, the bytes become 127, 191,
        // 223, ...
        const double s = 1.0 - dep * std::min(std::abs(d), 1.0);
        double u = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t& g = buffer[start + static_cast<ptrdiff_t>(i) * step];
            // Zero alpha resets the filter, so every shape starts again from 0.
            if (g == 0) {
                u = 0.0;
            } else {
                // Rising values follow at rate s and falling values at softness * s. With softness
                // 0 a value holds until alpha reaches 0.
                u += (g - u) * (u <= g ? s : soft * s);
            }
            g = static_cast<uint8_t>(u);
        }
    };
    for (int32_t y = 0; y < h && hd != 0.0; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        if (hd > 0.0)
            pass(row, 1, w, hd);
        else
            pass(row + w - 1, -1, w, hd);
    }
    for (int32_t x = 0; x < w && vd != 0.0; ++x) {
        if (vd > 0.0)
            pass(x, w, h, vd);
        else
            pass(static_cast<size_t>(h - 1) * w + x, -static_cast<ptrdiff_t>(w), h, vd);
    }
}

// One-pole smoothing at rate k, forward and back along rows, then along columns. Each pass scales
// its output by gain before truncating to a byte.
void PX_View_Shadow::maskBlur(float k, float gain) {
    const int32_t w = bufferWidth, h = bufferHeight;
    const auto pass = [&](size_t start, ptrdiff_t step, int32_t n) {
        float u = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t& g = buffer[start + static_cast<ptrdiff_t>(i) * step];
            u += (g - u) * k;
            g = PX_Pixel::truncToByte(u * gain);
        }
    };
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        pass(row, 1, w);
        pass(row + w - 1, -1, w);
    }
    for (int32_t x = 0; x < w; ++x) {
        pass(x, w, h);
        pass(static_cast<size_t>(h - 1) * w + x, -static_cast<ptrdiff_t>(w), h);
    }
}

// Runs up to three stages in one buffer: a highlight screened in along the angle, a shade
// multiplied in from the opposite side, then a blurred, offset copy of alpha added under the
// pixels as the drop shadow.
void PX_View_Shadow::paintShadow(PX_Context* image) {
    if (!image || !image->getPixels()) {
        PX_STD::print("PX_View_Shadow::paintShadow without OffScreenContext");
        return;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    // The buffer is kept between calls and reallocated, zeroed, only when the image size changed.
    if (w != bufferWidth || h != bufferHeight) {
        buffer.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        bufferWidth = w;
        bufferHeight = h;
    }
    if (w <= 0 || h <= 0) return;
    const float turn = within(angle, 0, 360, 45) / 360.0f;
    // o = min(255, ((((255 - r) x a) >> 8) x k) >> 8) for each pixel whose relief byte is not 255.
    const auto strength = [](uint8_t r, uint8_t a, int k) {
        return std::min(255, ((((255 - r) * a) >> 8) * k) >> 8);
    };
    const float lit = within(highLight, 0, 4, 0);
    if (lit > 0.0f) {
        reliefPass(image, turn);
        PX_Colour* colour = getColour(0);
        // Without a colour in the slot, the view manager's "white" is used. Without either, the
        // highlight loop skips every pixel.
        if (!colour && viewMan) colour = viewMan->findColour("white");
        // Only the whole part of the setting counts, e.g. 2.7 gives k = 510.
        const int k = static_cast<int>(lit) * 255;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t r = buffer[static_cast<size_t>(y) * w + x];
                if (r == 255 || !colour) continue;
                PX_Pixel p = image->getPixel(x, y);
                const int o = strength(r, p.a, k);
                uint8_t bytes[4];
                colour->getPixelAt(bytes, o / 255.0f);
                // The colour sampled at o/255 is scaled by o before it is screened in.
                const PX_Pixel s{round8(o * bytes[0]), round8(o * bytes[1]), round8(o * bytes[2]),
                                 round8(o * bytes[3])};
                p.blendScreen(s);
                image->setPixel(x, y, p);
            }
        }
        PX_STD::print("done painting Highlight %d %d", w, h);
    }
    const float dark = within(shade, 0, 4, 0);
    if (dark > 0.0f) {
        // Half a turn more reverses the direction, so the shade falls on the opposite edges.
        reliefPass(image, turn + 0.5f);
        const int k = static_cast<int>(dark) * 255;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t r = buffer[static_cast<size_t>(y) * w + x];
                if (r == 255) continue;
                PX_Pixel p = image->getPixel(x, y);
                p.blendMultiply(PX_Pixel{0, 0, 0, static_cast<uint8_t>(strength(r, p.a, k))});
                image->setPixel(x, y, p);
            }
        }
        PX_STD::print("done painting Highlight %d %d", w, h);
    }
    const float opacity = within(alpha, 0, 1, 0.8f);
    if (opacity > 0.0f) {
        const double x = 2.0 * std::numbers::pi * turn;
        const float reach = within(distance, 0, 20, 3);
        // The offset points against the angle and is truncated. Angle 45 with distance 3 gives dx
        // = dy = -2, so the copied alpha moves 2 pixels right and down.
        const auto dx = static_cast<int32_t>(-std::sin(x) * reach),
                   dy = static_cast<int32_t>(-std::cos(x) * reach);
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                const int32_t sx = c + dx, sy = r + dy;
                const bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
                buffer[static_cast<size_t>(r) * w + c] = in ? image->getPixel(sx, sy).a : 0;
            }
        }
        PX_STD::print("painting Shadow %d %d", dx, dy);
        // Blur 0.5 gives rate 0.5. The opacity is the gain of each pass.
        maskBlur(1.0f - within(blur, 0, 1, 0.5f), opacity);
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                PX_Pixel p = image->getPixel(c, r);
                const int s = buffer[static_cast<size_t>(r) * w + c];
                // The shadow only adds alpha where the pixel is transparent: alpha 0 with s = 200
                // becomes 200, alpha 255 stays 255, and the colour channels are left unchanged.
                p.a = static_cast<uint8_t>(p.a + round8(s * (255 - p.a)));
                image->setPixel(c, r, p);
            }
        }
        PX_STD::print("done painting Shadow %d %d", w, h);
    }
}

//--- PNoise ---------------------------------------------------------------------------------------

PX_View_PNoise::PX_View_PNoise(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_GraphicFilter(viewManager, rect, "PNoise %d", 1, kNoiseColour) {
    creator = &create;
    applyStartValues();
}

PX_ViewControl* PX_View_PNoise::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PNoise(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PNoise::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PNoise");
}

// Octaves are whole numbers 1..9, starting at 8. Zoom 0..100 sets the noise scale on each axis.
int32_t PX_View_PNoise::getOwnProperties(OwnProperty* rows) {
    const Own table[] = {
        own(D::kInteger, "Octaves", &octaves, 1, 9, 8, 1),
        own(D::kFloat, "Alpha", &noiseAlpha, 0, 9, 2, 0.1f),
        own(D::kFloat, "Beta", &beta, 0, 9, 2, 0.1f),
        own(D::kFloat, "zoomX", &zoomX, 0, 100, 1, 0.1f),
        own(D::kFloat, "zoomY", &zoomY, 0, 100, 1, 0.1f),
        own(D::kYesNo, "ParentBounds", &useParentBounds, 0, 1, 1, 1),
    };
    std::copy(std::begin(table), std::end(table), rows);
    return static_cast<int32_t>(std::size(table));
}

void PX_View_PNoise::runFilter(PX_Context* target) {
    // Every setting is held in its range before use. A NaN float takes its default.
    const int32_t count = std::clamp(octaves, 1, 9);
    const double a = within(noiseAlpha, 0, 9, 2), b = within(beta, 0, 9, 2);
    const double zx = within(zoomX, 0, 100, 1), zy = within(zoomY, 0, 100, 1);
    // With a colour in the "NoiseGradient" slot, the noise is rendered through that gradient.
    // Without one, plain Perlin noise is rendered.
    if (PX_Colour* gradient = getColour(0))
        renderPerlinNoiseGradient(target, zx, zy, a, b, count, *gradient);
    else
        renderPerlinNoise(target, zx, zy, a, b, count);
}
