#include "PX_View/editors/PX_View_EQView.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kValueKinds[] = {k_float};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kModeKinds[] = {k_integer};
#define PX_EQ_PORT(i, n)                                                                                     \
    { i, n, 1, kValueKinds }
#define PX_EQ_METER(i, n)                                                                                    \
    { i, n, 1, kMeterKinds }
constexpr PX_PortDefinition kEQPorts[] = {
    PX_EQ_PORT(0, "Freq LowShelf"), PX_EQ_PORT(1, "Freq Mid1"),         PX_EQ_PORT(2, "Freq Mid2"),
    PX_EQ_PORT(3, "Freq HiShelf"),  PX_EQ_PORT(4, "Gain LowShelf"),     PX_EQ_PORT(5, "Gain Mid1"),
    PX_EQ_PORT(6, "Gain Mid2"),     PX_EQ_PORT(7, "Gain HiShelf"),      PX_EQ_PORT(8, "S/Q Low"),
    PX_EQ_PORT(9, "Q Mid1"),        PX_EQ_PORT(10, "Q Mid2"),           PX_EQ_PORT(11, "S/Q High"),
    PX_EQ_PORT(12, "Output Gain"),  PX_EQ_METER(13, "Freq LowShelf M"), PX_EQ_METER(14, "Freq Mid1 M"),
    PX_EQ_METER(15, "Freq Mid2 M"), PX_EQ_METER(16, "Freq HiShelf M"),  PX_EQ_METER(17, "Gain LowShelf M"),
    PX_EQ_METER(18, "Gain Mid1 M"), PX_EQ_METER(19, "Gain Mid2 M"),     PX_EQ_METER(20, "Gain HiShelf M"),
    PX_EQ_METER(21, "S/Q Low M"),   PX_EQ_METER(22, "Q Mid1 M"),        PX_EQ_METER(23, "Q Mid2 M"),
    PX_EQ_METER(24, "S/Q High M"),  PX_EQ_METER(25, "Output Gain M"),   {26, "EQ Mode", 1, kModeKinds},
};
#undef PX_EQ_PORT
#undef PX_EQ_METER
constexpr char kEQColours[][32] = {"Background", "Border", "Value", "Meter"};
constexpr char kEQGraphics[][32] = {"EQViewBackground", "EQViewHandle1", "EQViewHandle2",
                                    "EQViewHandle3",    "EQViewHandle4", "EQViewGainHandle"};
enum Slot : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kMeter = 3 };
constexpr int32_t kBackgroundGraphic = 0;
constexpr int32_t kFirstHandleGraphic = 1;
constexpr float kDrawnGainLimit = 24.0f;
constexpr float kDrawnGainBeyond = 28.0f;

using PX_EditorHelpers::checkable;
using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::nearest;

// The shapes of bands 0 to 3 in each layout; 0 also for any value outside 0 to 4.
constexpr PX_EQShape kLayouts[5][4] = {
    {PX_EQShape::kLowShelf, PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kHighShelf},
    {PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kPeak},
    {PX_EQShape::kLowPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kHighPass},
    {PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass},
    {PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass},
};
constexpr const char* kLayoutNames[] = {"EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses", "panned BPs"};

bool contains(const PX_Rect& r, PX_Point p) {
    return r.w > 0.0f && r.h > 0.0f && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

} // namespace

PX_View_EQView::PX_View_EQView(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "EQView %d", serialNumber);
    init(0, 27, kEQPorts, 0, nullptr, 4, kEQColours, 6, kEQGraphics, true);
    for (int32_t b = 0; b < kBands; ++b) {
        copies[static_cast<std::size_t>(b)] = 20.0f * static_cast<float>(b + 1);
        copies[static_cast<std::size_t>(kValuePorts + b)] = 20.0f * static_cast<float>(b + 1);
    }
}

PX_ViewControl* PX_View_EQView::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_EQView(viewManager, rect);
}

const PX_ControlPrototype* PX_View_EQView::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("EQView");
}

std::array<float, PX_View_EQView::kValuePorts>& PX_View_EQView::scrapbook() {
    static std::array<float, kValuePorts> book{};
    return book;
}

//--- values ------------------------------------------------------------------------------------------

const float* PX_View_EQView::getParameterValue(int32_t port) {
    return port >= 0 && port < kValuePorts ? &copies[static_cast<std::size_t>(port)] : nullptr;
}

void PX_View_EQView::setParameterValue(int32_t port, const float* value) {
    if (value && port >= 0 && port < static_cast<int32_t>(copies.size()))
        copies[static_cast<std::size_t>(port)] = *value;
    else if (value && port == kModePort)
        eqMode = nearest(*value);
    PX_ViewControl::setParameterValue(port, value);
}

void PX_View_EQView::timer() {
    for (int32_t port = kValuePorts; port < 2 * kValuePorts; ++port)
        if (getParamInfo(port))
            if (const float* current = PX_ViewControl::getParameterValue(port))
                if (*current != copies[static_cast<std::size_t>(port)]) setParameterValue(port, current);
}

//--- band shapes -------------------------------------------------------------------------------------

void PX_View_EQView::addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addPeak(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}
void PX_View_EQView::addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addLowShelf(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}
void PX_View_EQView::addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addHighShelf(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}
void PX_View_EQView::addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addLowPass(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}
void PX_View_EQView::addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addHighPass(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}
void PX_View_EQView::addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addBandPass(points, count, frequency, amount, q, PX_EQShapeScale::reference());
}

void PX_View_EQView::computeCurve(bool readBack, std::array<PX_EQPoint, kPoints>& points) {
    const std::size_t base = readBack ? kValuePorts : 0;
    const auto copy = [&](int32_t port) { return copies[base + static_cast<std::size_t>(port)]; };
    const int32_t layout = eqMode >= 0 && eqMode <= 4 ? eqMode : 0;
    const bool filters = layout >= 2;
    float baseline = filters ? bounds.y + bounds.h - 10.0f : bounds.y + (bounds.h - 1.0f) / 2.0f;
    // The read-back output gain raises the curve, or every band's gain in the filter layouts.
    const float output = readBack ? copy(kOutputGain) : 0.0f;
    if (!filters) baseline -= 2.0f * output;
    for (int32_t i = 0; i < kPoints; ++i)
        points[static_cast<std::size_t>(i)] = {bounds.x + margin + 2.0f * static_cast<float>(i), baseline};
    for (int32_t b = 0; b < kBands; ++b) {
        const float amount = 2.0f * (copy(4 + b) + (filters ? output : 0.0f));
        const float f = copy(b);
        const float q = copy(8 + b);
        switch (kLayouts[layout][b]) {
        case PX_EQShape::kPeak:
            addPeak(points.data(), kPoints, f, amount, q);
            break;
        case PX_EQShape::kLowShelf:
            addLowShelf(points.data(), kPoints, f, amount, q);
            break;
        case PX_EQShape::kHighShelf:
            addHighShelf(points.data(), kPoints, f, amount, q);
            break;
        case PX_EQShape::kLowPass:
            addLowPass(points.data(), kPoints, f, amount, q);
            break;
        case PX_EQShape::kHighPass:
            addHighPass(points.data(), kPoints, f, amount, q);
            break;
        case PX_EQShape::kBandPass:
            addBandPass(points.data(), kPoints, f, amount, q);
            break;
        }
    }
}

//--- drawing -----------------------------------------------------------------------------------------

PX_Graphic* PX_View_EQView::handleGraphic(int32_t handle) const {
    PX_Graphic* graphic = graphics[static_cast<std::size_t>(kFirstHandleGraphic + handle)];
    if (!graphic && !missingLogged) {
        PX_STD::print("%s: no graphic for handle %d, the handle is not shown", name, handle + 1);
        const_cast<PX_View_EQView*>(this)->missingLogged = true;
    }
    return graphic;
}

PX_Rect PX_View_EQView::eqHandleRect(int32_t band) const {
    PX_Graphic* graphic = handleGraphic(band);
    if (!graphic || band < 0 || band >= kBands) return {};
    const float gw = graphic->getWidth(), gh = graphic->getHeight();
    const float f = copies[static_cast<std::size_t>(band)], g = copies[static_cast<std::size_t>(4 + band)];
    return {bounds.x + margin + 2.0f * f - gw / 2.0f,
            bounds.y + margin + (bounds.h - 2.0f * margin) / 2.0f - gh / 2.0f - 2.0f * g, gw, gh};
}

PX_Rect PX_View_EQView::gainHandleRect() const {
    PX_Graphic* graphic = handleGraphic(kGainHandle);
    if (!graphic) return {};
    const float gw = graphic->getWidth(), gh = graphic->getHeight();
    float o = copies[kOutputGain];
    if (o > kDrawnGainLimit) o = kDrawnGainBeyond;
    if (o < -kDrawnGainLimit) o = -kDrawnGainBeyond;
    return {bounds.x + bounds.w - gw, bounds.y + (bounds.h - 1.0f) / 2.0f - gh / 2.0f - 2.0f * o, gw, gh};
}

void PX_View_EQView::draw(PX_Context* context) {
    if (!context) return;
    const PX_Rect& b = bounds;
    context->pushClip();
    context->clipRect(b);
    if (graphics[kBackgroundGraphic])
        graphics[kBackgroundGraphic]->draw(context, b, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    std::array<PX_EQPoint, kPoints> points;
    for (const bool readBack : {true, false}) {
        PX_Colour* colour = colours[readBack ? kMeter : kValue];
        if (!colour) continue;
        computeCurve(readBack, points);
        context->setPaintColour(colour);
        for (std::size_t i = 1; i < points.size(); ++i)
            context->drawLine({points[i - 1].x, points[i - 1].y}, {points[i].x, points[i].y}, 1.0f);
    }
    for (int32_t band = 0; band < kBands; ++band)
        if (PX_Graphic* graphic = handleGraphic(band)) {
            const float gw = graphic->getWidth(), gh = graphic->getHeight();
            const float f = copies[static_cast<std::size_t>(band)],
                        g = copies[static_cast<std::size_t>(4 + band)];
            graphic->draw(context,
                          {b.x + margin + 2.0f * f - gw / 2.0f,
                           b.y + (b.h - 1.0f) / 2.0f - gh / 2.0f - 2.0f * g, gw, gh},
                          1.0f, 0.0f, 1.0f, nullptr, nullptr);
        }
    if (PX_Graphic* graphic = handleGraphic(kGainHandle))
        graphic->draw(context, gainHandleRect(), 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    context->popClip();
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_EQView::mouseDown(PX_Point point, int32_t modifiers) {
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        for (int32_t port = 0; port < kValuePorts; ++port)
            if (getParamInfo(port)) enterValue(port, copies[static_cast<std::size_t>(kValuePorts + port)]);
        return false;
    }
    lastY = point.y;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    selectedHandle = -1;
    for (int32_t handle = 0; handle <= kGainHandle && selectedHandle < 0; ++handle)
        if (contains(handle == kGainHandle ? gainHandleRect() : eqHandleRect(handle), point))
            selectedHandle = handle;
    if (selectedHandle >= 0) {
        qDrag = right;
        return true;
    }
    if (!right || !viewMan) return true;
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, menuValue(kCopy, kItemKind), "copy", 0, 0, nullptr);
    viewMan->addMenuItem(0, menuValue(kPaste, kItemKind), "paste", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kClear, kItemKind), "clear", 0, 0, nullptr);
    if (const ParameterInfo* mode = getParamInfo(kModePort)) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        for (int32_t layout = 0; layout < 4; ++layout)
            viewMan->addMenuItem(0, menuValue(kFirstLayout + layout, kItemKind), kLayoutNames[layout], 0,
                                 checkable(eqMode == layout), nullptr);
        if (mode->maxValue >= 4.0f)
            viewMan->addMenuItem(0, menuValue(kFirstLayout + 4, kItemKind), kLayoutNames[4], 0, 0, nullptr);
    }
    viewMan->showMenu(0);
    return false;
}

void PX_View_EQView::mouseDrag(PX_Point point) {
    if (selectedHandle < 0 || selectedHandle > kGainHandle) return;
    if (selectedHandle == kGainHandle || qDrag) {
        const float dy = point.y - lastY;
        if (dy == 0.0f) return;
        if (selectedHandle == kGainHandle) {
            const float gain = std::clamp(copies[kOutputGain] - dy / 2.0f, -36.0f, 36.0f);
            changeValue(kOutputGain, &gain);
        } else {
            const int32_t port = 8 + selectedHandle;
            const float q = std::clamp(copies[static_cast<std::size_t>(port)] - dy, 0.0f, 100.0f);
            changeValue(port, &q);
        }
        lastY = point.y;
        return;
    }
    const float frequency = std::clamp((point.x - (bounds.x + margin)) / 2.0f, 0.0f, 100.0f);
    const float gain = std::clamp(24.0f - (point.y - (bounds.y + margin)) / 2.0f, -24.0f, 24.0f);
    changeValue(selectedHandle, &frequency);
    changeValue(4 + selectedHandle, &gain);
}

void PX_View_EQView::mouseUp(PX_Point point) {
    mouseDrag(point);
    selectedHandle = -1;
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_EQView::buildEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    if (show) {
        viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    }
    PX_ViewControl::buildEditMenu(point, false);
    return show ? viewMan->showMenu(0) : true;
}

bool PX_View_EQView::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (owner == PX_MenuFlag::kDesignOwner || chosen <= 0 || !record || (record->value & 0xFFFF) != kItemKind)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t k = (record->value >> 16) & 0xFFFF;
    if (k >= kFirstLayout && k <= kLastLayout) {
        enterValue(kModePort, static_cast<float>(k - kFirstLayout));
    } else if (k == kCopy) {
        std::copy_n(copies.begin(), kValuePorts, scrapbook().begin());
    } else if (k == kPaste) {
        const std::array<float, kValuePorts> book = scrapbook();
        for (int32_t port = 0; port < kValuePorts; ++port)
            if (getParamInfo(port)) enterValue(port, book[static_cast<std::size_t>(port)]);
    } else if (k == kClear) {
        for (int32_t port = 0; port < kValuePorts; ++port)
            if (const ParameterInfo* info = getParamInfo(port); info && info->getKind() < k_meter)
                enterValue(port, info->defaultValue);
    }
    return true;
}
