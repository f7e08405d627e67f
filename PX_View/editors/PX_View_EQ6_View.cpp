/*
 * Builds the six-band EQ view on top of PX_EQHandleView. The constructor registers the port table,
 * four colour slots and eight graphics, seeds the edited and read-back copies of ports 0 to 5, and
 * hands the base the process-wide scrapbook. The two overrides answer from the kLayouts table:
 * which shapes an EQ Mode value draws, and which layout item the menu offers.
 */
#include "PX_View/editors/PX_View_EQ6_View.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <vector>

namespace {

// The port table is built once, on the first call, from the six band and Q names. Every instance
// then shares it, and the pointer handed to init stays valid.
const std::vector<PX_PortDefinition>& declaredPorts() {
    static const char* const kBandNames[] = {"LowShelf", "Mid1", "Mid2", "Mid3", "Mid4", "HiShelf"};
    static const char* const kQNames[] = {"S/Q Low", "Q Mid1", "Q Mid2", "Q Mid3", "Q Mid4", "S/Q High"};
    static const std::vector<PX_PortDefinition> table =
        PX_EQViewBase::portTable(PX_View_EQ6_View::kBands, kBandNames, kQNames);
    return table;
}
constexpr char kColours[][32] = {"Background", "Border", "Value", "Meter"};
constexpr char kGraphics[][32] = {"EQ6_ViewBackground", "EQ6_ViewHandle1",   "EQ6_ViewHandle2",
                                  "EQ6_ViewHandle3",    "EQ6_ViewHandle4",   "EQ6_ViewHandle5",
                                  "EQ6_ViewHandle6",    "EQ6_ViewGainHandle"};

using S = PX_EQShape;
// Only the first `bands` entries of shapes are meaningful; the remaining entries are
// value-initialised and never copied out.
struct Layout {
    int32_t bands;
    PX_EQShape shapes[6];
};
// Layouts 0 to 4, then the one of every other value.
constexpr Layout kLayouts[6] = {
    {6, {S::kLowShelf, S::kPeak, S::kPeak, S::kPeak, S::kPeak, S::kHighShelf}},
    {4, {S::kPeak, S::kPeak, S::kPeak, S::kPeak}},
    {4, {S::kLowPass, S::kBandPass, S::kBandPass, S::kHighPass}},
    {4, {S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass}},
    {4, {S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass}},
    {4, {S::kLowShelf, S::kPeak, S::kPeak, S::kHighShelf}},
};

} // namespace

PX_View_EQ6_View::PX_View_EQ6_View(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_EQHandleView(viewManager, rect, kBands, scrapbook().data()) {
    creator = &create;
    PX_STD::Sprintf(name, "EQ6_View %d", serialNumber);
    init(0, static_cast<int32_t>(declaredPorts().size()), declaredPorts().data(), 0, nullptr, 4, kColours, 8,
         kGraphics, true);
    // These seed copies 0 to 5, the ports of the six band frequencies.
    const float values[kBands] = {0, 20, 40, 60, 80, 100};
    // These go to copies 19 to 24, the read-back twins of ports 0 to 5, so the read-back curve
    // starts from these numbers and not from the edited ones.
    const float readBacks[kBands] = {20, 40, 60, 80, 20, 40};
    std::copy_n(values, kBands, copies.begin());
    std::copy_n(readBacks, kBands, copies.begin() + kValuePorts);
}

PX_ViewControl* PX_View_EQ6_View::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_EQ6_View(viewManager, rect);
}

const PX_ControlPrototype* PX_View_EQ6_View::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("EQ6_View");
}

std::array<float, PX_View_EQ6_View::kValuePorts>& PX_View_EQ6_View::scrapbook() {
    static std::array<float, kValuePorts> book{};
    return book;
}

int32_t PX_View_EQ6_View::layoutShapes(int32_t mode, PX_EQShape* shapes) const {
    // Mode 2 picks the low pass, band pass, band pass, high pass row and copies four shapes, while
    // -1 or 7 pick row 5. The answer is the number of shapes written, so shapes needs room for
    // six.
    const Layout& layout = kLayouts[mode >= 0 && mode <= 4 ? mode : 5];
    std::copy_n(layout.shapes, layout.bands, shapes);
    return layout.bands;
}

void PX_View_EQ6_View::addLayoutItems(const ParameterInfo&) {
    // A single item carries kFirstLayout as its value, with 0 in the check-mark position, whatever
    // the current mode is.
    viewMan->addMenuItem(0, PX_EditorHelpers::menuValue(kFirstLayout, kItemKind), "EQ", 0, 0, nullptr);
}
