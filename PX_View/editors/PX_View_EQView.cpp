/*
 * Builds the four-band EQ view on top of PX_EQHandleView. The constructor registers the shared
 * port table, four colour slots and six graphics, starts the edited and read-back band frequencies
 * at equal values, and hands the base the process-wide scrapbook. layoutShapes maps an EQ Mode
 * value to the four band shapes, and addLayoutItems lists the layouts by name, checking the one
 * equal to eqMode.
 */
#include "PX_View/editors/PX_View_EQView.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <vector>

namespace {

// Built once on the first call, so every instance shares one port table and the pointer given to
// init stays valid.
const std::vector<PX_PortDefinition>& declaredPorts() {
    static const char* const kBandNames[] = {"LowShelf", "Mid1", "Mid2", "HiShelf"};
    static const char* const kQNames[] = {"S/Q Low", "Q Mid1", "Q Mid2", "S/Q High"};
    static const std::vector<PX_PortDefinition> table =
        PX_EQViewBase::portTable(PX_View_EQView::kBands, kBandNames, kQNames);
    return table;
}
constexpr char kEQColours[][32] = {"Background", "Border", "Value", "Meter"};
constexpr char kEQGraphics[][32] = {"EQViewBackground", "EQViewHandle1", "EQViewHandle2",
                                    "EQViewHandle3",    "EQViewHandle4", "EQViewGainHandle"};

// The shapes of bands 0 to 3 in each layout; 0 also for any value outside 0 to 4.
constexpr PX_EQShape kLayouts[5][4] = {
    {PX_EQShape::kLowShelf, PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kHighShelf},
    {PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kPeak, PX_EQShape::kPeak},
    {PX_EQShape::kLowPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kHighPass},
    {PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass},
    {PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass, PX_EQShape::kBandPass},
};
// Indexed by layout value in the same order as the kLayouts rows. The fifth name is only offered
// when the mode parameter can reach 4.
constexpr const char* kLayoutNames[] = {"EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses", "panned BPs"};

} // namespace

PX_View_EQView::PX_View_EQView(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_EQHandleView(viewManager, rect, kBands, scrapbook().data()) {
    creator = &create;
    PX_STD::Sprintf(name, "EQView %d", serialNumber);
    init(0, static_cast<int32_t>(declaredPorts().size()), declaredPorts().data(), 0, nullptr, 4, kEQColours,
         6, kEQGraphics, true);
    // Band b and its read-back twin at 13 + b both start at 20 × (b + 1), that is 20, 40, 60 and
    // 80. The two curves therefore begin identical.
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

int32_t PX_View_EQView::layoutShapes(int32_t mode, PX_EQShape* shapes) const {
    // Any mode outside 0 to 4, such as -1 or 9, falls back to row 0. Exactly kBands shapes are
    // always written and counted.
    std::copy_n(kLayouts[mode >= 0 && mode <= 4 ? mode : 0], kBands, shapes);
    return kBands;
}

void PX_View_EQView::addLayoutItems(const ParameterInfo& mode) {
    using PX_EditorHelpers::menuValue;
    // Items 0 to 3 carry kFirstLayout + layout as their menu value, and checkable marks the one
    // whose index equals eqMode.
    for (int32_t layout = 0; layout < 4; ++layout)
        viewMan->addMenuItem(0, menuValue(kFirstLayout + layout, kItemKind), kLayoutNames[layout], 0,
                             PX_EditorHelpers::checkable(eqMode == layout), nullptr);
    // The fifth layout appears only when the parameter's maxValue reaches 4. It is added without a
    // check mark even when eqMode is 4.
    if (mode.maxValue >= 4.0f)
        viewMan->addMenuItem(0, menuValue(kFirstLayout + 4, kItemKind), kLayoutNames[4], 0, 0, nullptr);
}
