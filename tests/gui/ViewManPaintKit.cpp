/*
 * Implements the paint test pieces. The recording context opens each paint cycle with a clip over
 * its whole surface, logs every flush, and resizes when given a scale with a size. The pattern
 * root and overlay box paint through fillBox and record what reaches them. The fixture wires the
 * bridge, view manager, context and root together.
 */
#include "tests/gui/ViewManPaintKit.h"

#include <cmath>

namespace PaintKit {

namespace {

constexpr uint32_t kPalette[] = {0xE0402080, 0x2080E080, 0x20B04080, 0xD0A02080, 0x9040C080, 0x20B0B080};

} // namespace

void RecordingContext::beginPaint() {
    ++begins;
    clipIndex = 0;
    // The clip is in drawing units: a 320 x 240 context at scale 2 gives a clip of 160 x 120.
    clip = {0.0f, 0.0f, static_cast<float>(width) / scale, static_cast<float>(height) / scale};
}

void RecordingContext::flush(const PX_Rect& rect, bool) {
    flushes.push_back(rect);
}

void RecordingContext::setScale(float newScale, float w, float h) {
    scale = newScale;
    // A zero width or height changes only the scale; otherwise the size rounds up, so 160.2
    // becomes 161.
    if (w != 0.0f && h != 0.0f)
        setSize(static_cast<int32_t>(std::ceil(w)), static_cast<int32_t>(std::ceil(h)));
}

void fillBox(PX_Context* context, const PX_Rect& r, uint32_t rgba) {
    const PX_Point box[] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    context->setPaintColour(rgba);
    context->fillPolygon(box, 4);
}

PatternRoot::PatternRoot(PX_ViewMan* viewManager, const PX_Rect& rect) : PX_ViewControl(viewManager, &rect) {
    setEditMode(false, false);
}

void PatternRoot::drawInRect(PX_Context* context, const PX_Rect* rect, bool, bool, bool) {
    drawn.push_back(*rect);
    // The piece's own colour over the whole root: the clip keeps it to the piece.
    fillBox(context, bounds, kPalette[(drawn.size() - 1) % std::size(kPalette)]);
    context->setPaintColour(0x00000040u);
    for (float x = bounds.x; x < bounds.x + bounds.w; x += 10.0f)
        fillBox(context, {x, bounds.y, 0.5f, bounds.h}, 0x00000040u);
    for (float y = bounds.y; y < bounds.y + bounds.h; y += 10.0f)
        fillBox(context, {bounds.x, y, bounds.w, 0.5f}, 0x00000040u);
}

void PatternRoot::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kHintText)
        hints.push_back(std::to_string(argument) + ":" + static_cast<const char*>(pointer));
    PX_ViewControl::receive(sender, message, argument, pointer);
}

OverlayBox::OverlayBox(PX_ViewMan* viewManager, const PX_Rect& rect, int32_t level, uint32_t rgba)
    : PX_ViewControl(viewManager, &rect), colour(rgba) {
    setZLevel(level);
}

void OverlayBox::paintInRect(PX_Context* context, const PX_Rect*) {
    ++paints;
    fillBox(context, bounds, colour);
}

void OverlayBox::overlayListChanged(PX_ViewControl**, PX_ViewControl**, bool on, int32_t argument) {
    told.push_back(std::to_string(on ? 1 : 0) + ":" + std::to_string(argument));
}

Fixture::Fixture(float width, float height) : bridge(std::make_unique<Bridge>()) {
    viewMan = std::make_unique<ViewMan>(bridge.get());
    viewMan->registerBuiltIns();
    context.setSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // Set before the root exists, so every paint from here on goes into the recording context.
    viewMan->context = &context;
    root = new PatternRoot(viewMan.get(), {0.0f, 0.0f, width, height});
    viewMan->registerControl(root, false);
}

Fixture::~Fixture() {
    // Resetting here tears the view manager down while the context member it points to still
    // exists and before the bridge it was built over goes.
    viewMan.reset();
    bridge.reset();
}

} // namespace PaintKit
