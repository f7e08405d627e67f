/*
 * Shows the bits of up to eight integer parameters as a stack of on/off rows, and flips a bit when
 * its row is clicked. layoutCells rebuilds the map from row to port and bit on every draw and
 * click by reading each bound parameter's maximum, and it sets numBits as it goes. isSet and
 * packedStates read the current values through that map. draw paints the graphics, row fills,
 * border and labels from the packed states, and mouseDown writes the flipped value back through
 * changeValue.
 */
#include "PX_View/controls/PX_View_Radio.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kIntegerKinds[] = {k_integer};
// One integer port per parameter; ports with no bound parameter add no cells.
constexpr PX_PortDefinition kRadioPorts[PX_View_Radio::kNumPorts] = {
    {0, "Radio 1", 1, kIntegerKinds}, {1, "Radio 2", 1, kIntegerKinds}, {2, "Radio 3", 1, kIntegerKinds},
    {3, "Radio 4", 1, kIntegerKinds}, {4, "Radio 5", 1, kIntegerKinds}, {5, "Radio 6", 1, kIntegerKinds},
    {6, "Radio 7", 1, kIntegerKinds}, {7, "Radio 8", 1, kIntegerKinds}};
constexpr char kRadioColours[][32] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
constexpr char kRadioGraphics[][32] = {"RadioBackground", "RadioForeGround"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kText = 2, kBackgroundHilite = 3, kTextHilite = 4 };
enum GraphicSlot : int32_t { kRadioBackground = 0, kForeGround = 1 };

// A value as a whole number: truncated, held to the int32 range, 0 for what is not a number.
int32_t wholeNumber(float v) {
    if (!std::isfinite(v)) return 0;
    // Clamping in double keeps large values from overflowing the cast: 3e9 becomes 2147483647.
    return static_cast<int32_t>(std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0));
}

} // namespace

PX_View_Radio::PX_View_Radio(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Radio %d", serialNumber);
    init(0, kNumPorts, kRadioPorts, 0, nullptr, 5, kRadioColours, 2, kRadioGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_Radio::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Radio(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Radio::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Radio/Buttongroup");
}

int32_t PX_View_Radio::currentValue(int32_t port) {
    const float* current = getParameterValue(port);
    // A port with no value reads as 0, so all its cells show off.
    return current ? wholeNumber(*current) : 0;
}

std::vector<PX_View_Radio::Cell> PX_View_Radio::layoutCells() {
    std::vector<Cell> cells;
    for (int32_t port = 0; port < kNumPorts; ++port) {
        const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
        if (!info) continue;
        // The maximum is read as unsigned bits: 5 gives cells for bits 0 and 2, and a negative
        // maximum such as -1 gives all 32.
        const auto maximum = static_cast<uint32_t>(wholeNumber(info->maxValue));
        for (int32_t bit = 0; bit < 32; ++bit) {
            if ((maximum >> bit & 1u) == 0) continue;
            // The cap is checked before adding, so exactly 32 cells are kept. The log repeats on
            // every call, because draw and mouseDown both rebuild the cells.
            if (static_cast<int32_t>(cells.size()) == kMaxBits) {
                PX_STD::print("%s: %s brings more than %d bits, the rest is not shown", name, info->longName,
                              kMaxBits);
                numBits = kMaxBits;
                return cells;
            }
            cells.push_back({port, bit});
        }
    }
    // numBits is a side effect that callers read right after this call.
    numBits = static_cast<int32_t>(cells.size());
    return cells;
}

bool PX_View_Radio::isSet(const Cell& cell) {
    return (static_cast<uint32_t>(currentValue(cell.port)) >> cell.bit & 1u) != 0;
}

uint64_t PX_View_Radio::packedStates(const std::vector<Cell>& cells) {
    uint64_t states = 0;
    // Cell c maps to bit c, whatever port and bit it shows.
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (isSet(cells[c])) states |= uint64_t{1} << c;
    return states;
}

bool PX_View_Radio::mouseDown(PX_Point point, int32_t modifiers) {
    const std::vector<Cell> cells = layoutCells();
    // Click rows are height / (numBits + 0.5) tall. With height 85 and 4 cells a row is 20, so y
    // 70 is cell 3, while y 80 reaches 4, past the last cell, and nothing happens.
    const float rowHeight = bounds.h / (static_cast<float>(numBits) + 0.5f);
    // Testing with a negation also refuses a NaN height.
    if (numBits == 0 || !(rowHeight > 0.0f)) return false;
    const float position = (point.y - bounds.y) / rowHeight;
    if (!(position >= 0.0f) || position >= static_cast<float>(numBits)) return false;
    const auto cell = static_cast<std::size_t>(position);
    // The right button opens the menu only over a cell row.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        buildContextMenu(point);
        return false;
    }
    const Cell& target = cells[cell];
    int32_t h = currentValue(target.port);
    // XOR flips just that bit: a value of 5 with bit 2 flipped becomes 1.
    h = static_cast<int32_t>(static_cast<uint32_t>(h) ^ (1u << target.bit));
    const auto flipped = static_cast<float>(h);
    changeValue(target.port, &flipped);
    return false;
}

bool PX_View_Radio::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // Menu closings with no choice (chosen 0 or less) are consumed here rather than passed to the
    // base class.
    return chosen > 0 ? PX_ViewControl::performMenuCommand(point, owner, chosen, item) : false;
}

void PX_View_Radio::draw(PX_Context* context) {
    if (!context) return;
    const std::vector<Cell> cells = layoutCells();
    const uint64_t states = packedStates(cells);
    if (graphics[kRadioBackground])
        graphics[kRadioBackground]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (graphics[kForeGround]) {
        // 2^numBits - 1 is computed in double, which stays exact even for 32 cells. With maximum 5
        // and both cells set, states is 3, full is 3 and the value is 1.0.
        const double full = std::ldexp(1.0, numBits) - 1.0;
        const auto graphicValue = numBits > 0 ? static_cast<float>(static_cast<double>(states) / full) : 0.0f;
        PX_STD::print("radioStates %X, numBits %d, value %f", static_cast<uint32_t>(states), numBits,
                      static_cast<double>(graphicValue));
        graphics[kForeGround]->draw(context, bounds, graphicValue, 0.0f, 1.0f, nullptr, nullptr);
    }
    const float rowHeight = numBits > 0 ? bounds.h / static_cast<float>(numBits) : bounds.h;
    auto row = [&](int32_t i) {
        return PX_Rect{bounds.x, bounds.y + rowHeight * static_cast<float>(i), bounds.w, rowHeight};
    };
    // Per-row highlighting needs the highlight colour; otherwise one background fill covers the
    // whole control.
    if (colours[kBackgroundHilite] && numBits > 0) {
        for (int32_t i = 0; i < numBits; ++i) {
            PX_Colour* fill = (states >> i & 1u) != 0 ? colours[kBackgroundHilite] : colours[kBackground];
            if (!fill) continue;
            context->setPaintColour(fill);
            context->fillRect(row(i));
        }
    } else if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kBorder]) {
        drawFace(context, nullptr, colours[kBorder]);
        for (int32_t i = 1; i < numBits; ++i) {
            const float y =
                bounds.y + 0.5f + static_cast<float>(i) * (bounds.h - 1.0f) / static_cast<float>(numBits - 1);
            context->drawLine({bounds.x + 1.0f, y}, {bounds.x + bounds.w - 1.0f, y}, 1.0f);
        }
    }
    if (colours[kText]) {
        context->setFontSize(fontSize);
        for (int32_t i = 0; i < numBits; ++i) {
            const bool set = (states >> i & 1u) != 0;
            // Set rows use the highlight text colour when there is one.
            context->setPaintColour(set && colours[kTextHilite] ? colours[kTextHilite] : colours[kText]);
            PX_Rect area = row(i);
            area.y += textOffsetY;
            // textAlignV is passed as a flag that is true only when it is 1.
            context->drawText(set ? "On" : "Off", area, textAlignH, textAlignV == 1);
        }
    }
}
