/*
 * Implements a graphic button whose press opens the pane's view menu. The pane also runs the items
 * chosen from that menu. Its two ports are bound at construction to the core's skin-file and scale
 * parameters. Run-time menu results arrive with owner 0, while design-menu results are filtered
 * before the base sees them.
 */
#include "PX_View/controls/PX_View_GSwitch.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {

// Port 0 takes text and port 1 an integer.
constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kSwitchPorts[] = {{0, "File", 1, kTextKinds}, {1, "Scale", 1, kIntegerKinds}};
constexpr char kSwitchColours[][32] = {"Background", "Border"};
constexpr char kSwitchGraphics[][32] = {"GSwitchBackground"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1 };

} // namespace

PX_View_GSwitch::PX_View_GSwitch(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "GSwitch %d", serialNumber);
    init(0, 2, kSwitchPorts, 0, nullptr, 2, kSwitchColours, 1, kSwitchGraphics, false);
    visible = true;
    // Every switch made here is tied to the same two core parameters.
    connectParameter("File", "PCore", "GFile", nullptr);
    connectParameter("Scale", "PCore", "GScale", nullptr);
}

PX_ViewControl* PX_View_GSwitch::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_GSwitch(viewManager, rect);
}

const PX_ControlPrototype* PX_View_GSwitch::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("GSwitch");
}

bool PX_View_GSwitch::mouseDown(PX_Point point, int32_t) {
    // Returns false whichever button was pressed.
    PX_View_Pane::openViewMenu(this, point, 1, false);
    return false;
}

bool PX_View_GSwitch::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen <= 0 || !record) return false;
    // Item values pack the command above the low 16 bits and the kind below; e.g. 5 * 65536 + 1
    // gives kind 1 and command 5.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t command = record->value >> 16;
    if (owner == 0) return PX_View_Pane::performViewMenuCommand(this, command, kind);
    // In the design menu, attach items and size command 1 return false instead of reaching the
    // base.
    if (owner == PX_MenuFlag::kDesignOwner &&
        (kind == kAttachCommand || (kind == PX_View_Pane::kKindSize && command == 1)))
        return false;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_GSwitch::draw(PX_Context* context) {
    if (!context) return;
    // The background graphic, when present, fills the bounds before the face colours are drawn.
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
}
