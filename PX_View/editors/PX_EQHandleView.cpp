/*
 * Draws an EQ view with one draggable handle per band plus an output gain handle, over two curves:
 * the parameter values and the read-backs. Values arrive through setParameterValue into copies,
 * whose first valuePorts() entries hold the values and the rest the read-backs that timer polls.
 * computeCurve rebuilds each curve from those copies and the current layout, while the handle
 * rectangles come from the value copies only. A press picks a handle, records the right button in
 * qDrag for dragHandle, or opens the value and layout menu, whose choices return through
 * performMenuCommand.
 */
#include "PX_View/editors/PX_EQHandleView.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {

// Indexes into colours; a null value or meter colour skips the curve it paints.
enum Slot : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kMeter = 3 };
constexpr int32_t kBackgroundGraphic = 0;
// Once the output value passes ±24 its handle is drawn at ±28, 56 pixels from the middle.
constexpr float kDrawnGainLimit = 24.0f;
constexpr float kDrawnGainBeyond = 28.0f;

// Half-open; a rectangle with no width or height contains nothing, so a handle whose graphic is
// missing, an empty rectangle, is never hit.
bool contains(const PX_Rect& r, PX_Point p) {
    return r.w > 0.0f && r.h > 0.0f && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

} // namespace

PX_EQHandleView::PX_EQHandleView(PX_ViewMan* viewManager, const PX_Rect* rect, int32_t bands,
                                 float* scrapbook)
    : PX_EQViewBase(viewManager, rect, bands, scrapbook) {}

//--- values ------------------------------------------------------------------------------------------

void PX_EQHandleView::setParameterValue(int32_t port, const float* value) {
    // The mode port sets the layout instead of a copy; every port still reaches the base class.
    if (value && port == modePort())
        eqMode = PX_EditorHelpers::nearest(*value);
    else
        storeCopy(port, value);
    PX_ViewControl::setParameterValue(port, value);
}

void PX_EQHandleView::timer() {
    pollReadBacks();
}

void PX_EQHandleView::computeCurve(bool readBack, std::array<PX_EQPoint, kPoints>& points) {
    // Read-back port p sits at copies[valuePorts() + p], after the value copies.
    const std::size_t base = readBack ? static_cast<std::size_t>(valuePorts()) : 0;
    const auto copy = [&](int32_t port) { return copies[base + static_cast<std::size_t>(port)]; };
    // Layouts 2 to 4 are the filter layouts, drawn up from the bottom baseline.
    const bool filters = eqMode >= 2 && eqMode <= 4;
    float baseline = filters ? bounds.y + bounds.h - 10.0f : bounds.y + (bounds.h - 1.0f) / 2.0f;
    // The read-back output gain raises the curve, or every band's gain in the filter layouts.
    const float output = readBack ? copy(outputPort()) : 0.0f;
    if (!filters) baseline -= 2.0f * output;
    // Points are 2 pixels apart and amounts are doubled below, so a gain of 6 moves the curve 12
    // pixels.
    for (int32_t i = 0; i < kPoints; ++i)
        points[static_cast<std::size_t>(i)] = {bounds.x + margin + 2.0f * static_cast<float>(i), baseline};
    PX_EQShape shapes[kMaxBands];
    const int32_t drawn = layoutShapes(eqMode, shapes);
    for (int32_t b = 0; b < drawn; ++b)
        addShape(shapes[b], points.data(), kPoints, copy(b),
                 2.0f * (copy(gainPort(b)) + (filters ? output : 0.0f)), copy(qPort(b)));
}

//--- drawing -----------------------------------------------------------------------------------------

PX_Graphic* PX_EQHandleView::handleGraphic(int32_t handle) const {
    // Graphic 0 is the background, so handle h uses graphic h + 1; handle bands is the output gain
    // handle. A missing graphic is reported once per view.
    PX_Graphic* graphic = graphics[static_cast<std::size_t>(1 + handle)];
    if (!graphic && !missingLogged) {
        PX_STD::print("%s: no graphic for handle %d, the handle is not shown", name, handle + 1);
        missingLogged = true;
    }
    return graphic;
}

PX_Rect PX_EQHandleView::handleBox(int32_t band, float centre) const {
    PX_Graphic* graphic = handleGraphic(band);
    if (!graphic) return {};
    const float gw = graphic->getWidth(), gh = graphic->getHeight();
    const float f = copies[static_cast<std::size_t>(band)];
    const float g = copies[static_cast<std::size_t>(gainPort(band))];
    // x lands on the curve point at frequency f; the box is centred 2g pixels above the given
    // centre.
    return {bounds.x + margin + 2.0f * f - gw / 2.0f, centre - gh / 2.0f - 2.0f * g, gw, gh};
}

PX_Rect PX_EQHandleView::eqHandleRect(int32_t band) const {
    if (band < 0 || band >= bands) return {};
    // The margin cancels, so the centre used for hit tests is bounds.y + bounds.h / 2.
    return handleBox(band, bounds.y + margin + (bounds.h - 2.0f * margin) / 2.0f);
}

PX_Rect PX_EQHandleView::gainHandleRect() const {
    PX_Graphic* graphic = handleGraphic(bands);
    if (!graphic) return {};
    const float gw = graphic->getWidth(), gh = graphic->getHeight();
    float o = copies[static_cast<std::size_t>(outputPort())];
    if (o > kDrawnGainLimit) o = kDrawnGainBeyond;
    if (o < -kDrawnGainLimit) o = -kDrawnGainBeyond;
    // Example: output 30 is drawn at 28, so the handle's centre sits 56 pixels above the view's
    // middle, against the right edge.
    return {bounds.x + bounds.w - gw, bounds.y + (bounds.h - 1.0f) / 2.0f - gh / 2.0f - 2.0f * o, gw, gh};
}

void PX_EQHandleView::draw(PX_Context* context) {
    if (!context) return;
    const PX_Rect& b = bounds;
    context->pushClip();
    context->clipRect(b);
    if (graphics[kBackgroundGraphic])
        graphics[kBackgroundGraphic]->draw(context, b, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    std::array<PX_EQPoint, kPoints> points;
    // Read-back curve first, so the value curve is painted over it; each pass draws kPoints - 1
    // segments.
    for (const bool readBack : {true, false}) {
        PX_Colour* colour = colours[readBack ? kMeter : kValue];
        if (!colour) continue;
        computeCurve(readBack, points);
        context->setPaintColour(colour);
        for (std::size_t i = 1; i < points.size(); ++i)
            context->drawLine({points[i - 1].x, points[i - 1].y}, {points[i].x, points[i].y}, 1.0f);
    }
    // Handles go over both curves; a box with width means the graphic exists, so the draw call has
    // a graphic.
    for (int32_t band = 0; band < bands; ++band) {
        const PX_Rect box = handleBox(band, b.y + (b.h - 1.0f) / 2.0f);
        if (box.w > 0.0f) handleGraphic(band)->draw(context, box, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    }
    if (PX_Graphic* graphic = handleGraphic(bands))
        graphic->draw(context, gainHandleRect(), 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    context->popClip();
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_EQHandleView::mouseDown(PX_Point point, int32_t modifiers) {
    // Alt-press hands the read-back copies to enterValues and answers false.
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        enterValues(copies.data() + valuePorts());
        return false;
    }
    // The press height, kept for dragHandle.
    lastY = point.y;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    selectedHandle = -1;
    // Bands are tried before the gain handle, index bands; where handles overlap the first hit
    // wins.
    for (int32_t handle = 0; handle <= bands && selectedHandle < 0; ++handle)
        if (contains(handle == bands ? gainHandleRect() : eqHandleRect(handle), point))
            selectedHandle = handle;
    if (selectedHandle >= 0) {
        qDrag = right;
        return true;
    }
    // A left press on empty space is claimed without a menu; a right press opens the value menu,
    // with a separator and the layout items when the mode parameter exists, and answers false.
    if (!right || !viewMan) return true;
    beginValueMenu(point);
    if (const ParameterInfo* mode = getParamInfo(modePort())) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        addLayoutItems(*mode);
    }
    viewMan->showMenu(0);
    return false;
}

void PX_EQHandleView::mouseDrag(PX_Point point) {
    dragHandle(point, 1.0f, 1.0f);
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_EQHandleView::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // 0 means no item of this view and goes to the base class; layout items set mode k -
    // kFirstLayout, so kFirstLayout selects layout 0; the rest go to valueCommand.
    const int32_t k = menuItemOf(owner, chosen, item);
    if (k == 0) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    if (k >= kFirstLayout && k <= kLastLayout)
        enterValue(modePort(), static_cast<float>(k - kFirstLayout));
    else
        valueCommand(k);
    return true;
}
