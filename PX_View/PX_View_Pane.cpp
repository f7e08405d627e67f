/*
 * Builds panes and surfaces. Each constructor sets its creator, names the control after its serial
 * number and declares what it takes. A pane takes one integer port "LayerMem", four colours and
 * one graphic, and names its 32 layers "Layer 1" to "Layer 32". A surface takes no ports and sets
 * the surface type bit. Each getPrototype finds its built-in type by name.
 */
#include "PX_View_Pane.h"

#include "PX_View/PX_View_ControlsRegistrar.h"
#include "PlexarFrame/PX_STD.h"

namespace {

constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kPanePorts[] = {{0, "LayerMem", 1, kIntegerKinds}};
constexpr char kPaneColours[][32] = {"Background", "Border", "BackHighlight", "Tint"};
constexpr char kPaneGraphics[][32] = {"PaneBackground"};

} // namespace

PX_View_Pane::PX_View_Pane(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Pane %d", serialNumber);
    // Layer names count from 1, while layer indexes count from 0.
    for (int32_t i = 0; i < kNumLayers; ++i) PX_STD::Sprintf(layerNames[i], "Layer %d", i + 1);
    init(0, 1, kPanePorts, 0, nullptr, 4, kPaneColours, 1, kPaneGraphics, false);
}

PX_ViewControl* PX_View_Pane::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Pane(viewManager, rect);
}

PX_View_Surface::PX_View_Surface(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Surface %d", serialNumber);
    init(PX_ControlType::kSurface, 0, nullptr);
}

PX_ViewControl* PX_View_Surface::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Surface(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Pane::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Pane");
}

const PX_ControlPrototype* PX_View_Surface::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Surface");
}
