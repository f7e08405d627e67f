// The control base in design mode: moving and resizing with the mouse (handles, grid snapping,
// the bounds shown in status record 1), the edit menu and its commands, the run-time context menu
// (lock, MIDI learn, meta assignment, wheel raster), cloning, the inspector panels and the helpers
// of the MIDI-learn pane. Every change of the design goes through the undo steps of
// PX_ViewControl_Undo.h. editor thread only.
#include "PX_View/core/PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstring>

namespace {

// The parameter menu's selected module, shared by every control of the process (all editors run
// on the one user-interface thread).
int32_t selectedModule = 0;

// The layer-mask command's index of "Layer 32" and "all layers": both give every layer but the
// 32nd bit, as skins written so far expect.
constexpr int32_t kLastLayerIndex = 31;
constexpr int32_t kAllLayersIndex = 32;
constexpr int32_t kAllButTopLayer = 0x7FFFFFFF;

// Packs a menu item value with the index in the upper 16 bits and the command in the lower 16,
// which performMenuCommand splits apart again. For example, command 7 with index 3 gives 3 * 65536
// + 7 = 196615. Both parts round-trip only while they stay within 0..65535.
int32_t menuValue(int32_t command, int32_t index) {
    return index * 65536 + command;
}

// Every item built with this can show a check mark; the checked bit is added only when on is true.
uint32_t checkFlags(bool on) {
    return PX_MenuFlag::kCheckable | (on ? PX_MenuFlag::kChecked : 0u);
}

// Scans the port's accepted kinds in order. A null definition or a null types list accepts
// nothing, so the parameter is left out of the menu.
bool acceptsKind(const PX_PortDefinition* definition, uint32_t kind) {
    for (int32_t i = 0; definition && definition->types && i < definition->numTypes; ++i)
        if (static_cast<uint32_t>(definition->types[i]) == kind) return true;
    return false;
}

// Returns "" when there is no provider or no group row. Callers pass the result to strcmp,
// snprintf and addMenuItem without checking for null.
const char* groupName(PX_View_Interface* provider, int32_t group) {
    const PX_ModuleNameRow* row = provider ? provider->getParameterGroup(group) : nullptr;
    return row ? row->longName : "";
}

} // namespace

//--- selection -------------------------------------------------------------------------------------

void PX_ViewControl::printSelection() {
    // Walks the selection chain through nextSelected, starting at this control. The chain ends at
    // a null link or at a control that points to itself.
    for (PX_ViewControl* c = this; c; c = c->nextSelected == c ? nullptr : c->nextSelected)
        PX_STD::print("selected: %s\n", c->name);
}

// Visits the selection chain in the same way as printSelection. Each selected control is passed as
// the sender of its own receive call. Nothing is sent when receiver is null.
void PX_ViewControl::sendForSelection(PX_Object* receiver, int32_t message, intptr_t argument,
                                      void* pointer) {
    if (!receiver) return;
    for (PX_ViewControl* c = this; c; c = c->nextSelected == c ? nullptr : c->nextSelected)
        receiver->receive(c, message, argument, pointer);
}

int32_t PX_ViewControl::getSelectedModuleIndex() {
    return selectedModule;
}

void PX_ViewControl::setSelectedModuleIndex(int32_t index) {
    selectedModule = index;
}

// Returns null when there is no provider or it has no groups. As a side effect, an out-of-range
// shared index is reset to 0 before its name is looked up.
const char* PX_ViewControl::getSelectedModule() {
    PX_View_Interface* provider = getProvider();
    if (!provider || provider->getNumParameterGroups() <= 0) return nullptr;
    if (selectedModule < 0 || selectedModule >= provider->getNumParameterGroups()) selectedModule = 0;
    return groupName(provider, selectedModule);
}

// Starts from 0 and scans every group without stopping. When several groups share a long name, the
// last one wins. An unknown or null name leaves group 0 selected.
void PX_ViewControl::setSelectedModule(const char* longName) {
    PX_View_Interface* provider = getProvider();
    selectedModule = 0;
    for (int32_t g = 0; provider && longName && g < provider->getNumParameterGroups(); ++g)
        if (std::strcmp(groupName(provider, g), longName) == 0) selectedModule = g;
}

//--- design gestures -------------------------------------------------------------------------------

uint32_t PX_ViewControl::hitResizeHandle(PX_Point point) const {
    // The large handle is used only when both width and height exceed kLargeHandleFrom. A narrow
    // or flat control keeps the small handles.
    const float size =
        bounds.w > kLargeHandleFrom && bounds.h > kLargeHandleFrom ? kLargeHandle : kSmallHandle;
    // The body is the control shrunk by one handle size on every side. A press there is a move,
    // never a resize.
    const PX_Rect inner{bounds.x + size, bounds.y + size, bounds.w - 2.0f * size, bounds.h - 2.0f * size};
    // When the control is at most two handles wide or high, the body is empty and every point goes
    // on to the handle tests below.
    if (inner.w > 0.0f && inner.h > 0.0f && inner.holds(point)) return 0;
    // The three columns and three rows give the handle squares: along the edges, centred on each
    // side, and at the corners.
    const float left = bounds.x, centre = bounds.x + (bounds.w - size) / 2.0f,
                right = bounds.x + bounds.w - size;
    const float top = bounds.y, middle = bounds.y + (bounds.h - size) / 2.0f,
                bottom = bounds.y + bounds.h - size;
    using namespace PX_ControlFlag;
    struct Handle {
        float x, y;
        uint32_t edges;
    };
    // The order of the tests decides between overlapping handles of a small control.
    const Handle handles[] = {
        {centre, bottom, kDragBottom},
        {right, middle, kDragRight},
        {left, middle, kDragLeft},
        {centre, top, kDragTop},
        {left, top, kDragLeft | kDragTop},
        {right, top, kDragRight | kDragTop},
        {left, bottom, kDragLeft | kDragBottom},
        {right, bottom, kDragRight | kDragBottom},
    };
    // The first handle in the list that holds the point decides the edges. The edge handles
    // therefore win over the corners where squares overlap.
    for (const Handle& handle : handles)
        if (PX_Rect{handle.x, handle.y, size, size}.holds(point)) return handle.edges;
    return 0;
}

bool PX_ViewControl::designMouseDown(PX_Point point, int32_t modifiers) {
    // The low 16 flag bits are cleared on every press, before the drag bits below are set for
    // designMouseDrag to test.
    flags &= ~0xFFFFu;
    // A right click only opens the edit menu. It returns false, so no drag gesture begins and no
    // undo step is created.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        buildEditMenu(point);
        return false;
    }
    // Controls flagged kMouseInEditMode also get their normal mouseDown before the design handling
    // continues.
    if ((flags & PX_ControlFlag::kMouseInEditMode) != 0) mouseDown(point, modifiers);
    showBoundsInfo();
    // A locked control still shows its bounds, but it cannot be moved or resized.
    if ((flags & PX_ControlFlag::kLocked) != 0) return false;
    // Every drag step measures from these bounds and the press point. Snapping therefore works on
    // absolute positions, and errors do not pile up across mouse events.
    boundsAtMouseDown = bounds;
    // The undo step and the later moves go through the first selected control, so the whole
    // selection is recorded. With no selection, the clicked control acts alone.
    PX_ViewControl* first = viewMan && viewMan->getSelection() ? viewMan->getSelection() : this;
    // Resizing needs both the kNoResize flag clear and live scale switched on. Otherwise a press
    // on a handle falls through to a move.
    if ((flags & PX_ControlFlag::kNoResize) == 0 && viewMan && viewMan->isLiveScaleOn()) {
        if (const uint32_t edges = hitResizeHandle(point)) {
            first->createUndo("resize", 0);
            flags |= edges;
            return true;
        }
    }
    first->createUndo("move", 1);
    flags |= PX_ControlFlag::kDragMove;
    return true;
}

void PX_ViewControl::designMouseDrag(PX_Point point) {
    if (!viewMan) return;
    PX_ViewControl* first = viewMan->getSelection() ? viewMan->getSelection() : this;
    // dx and dy are the total distance from the press point, not the change since the last event.
    const float dx = point.x - mouseDownPoint.x, dy = point.y - mouseDownPoint.y;
    const PX_Rect start = boundsAtMouseDown;
    // The corner snapped to the design grid (unchanged without a grid).
    const auto snapped = [this](PX_Rect target) {
        viewMan->snapToDesignGrid(&target);
        return PX_Point{target.x, target.y};
    };
    // The clicked control follows the pointer; the first selected control carries the selection
    // (this control among it) by the same amounts.
    if ((flags & PX_ControlFlag::kDragMove) != 0) {
        // Only the top-left corner is snapped. For example, with bounds.x at 100 and a target
        // corner that snaps to 110, the selection moves by 10.
        const PX_Point to = snapped({start.x + dx, start.y + dy, start.w, start.h});
        // The step is the snapped target minus the current position, so a repeated event at the
        // same point moves nothing.
        first->moveBy(to.x - bounds.x, to.y - bounds.y, false, true);
    } else {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        // Each edge amount is positive when that edge moves outward. For example, a left edge
        // snapped from 100 to 90 gives left = 100 - 90 = 10.
        if ((flags & PX_ControlFlag::kDragLeft) != 0)
            left = bounds.x - snapped({start.x + dx, start.y, start.w, start.h}).x;
        if ((flags & PX_ControlFlag::kDragTop) != 0)
            top = bounds.y - snapped({start.x, start.y + dy, start.w, start.h}).y;
        // The right edge is snapped by putting it in the corner position of a rectangle. If the
        // start right edge is 200 and it snaps to 210, right = 210 - 200 = 10.
        if ((flags & PX_ControlFlag::kDragRight) != 0)
            right = snapped({start.x + start.w + dx, start.y, start.w, start.h}).x - (bounds.x + bounds.w);
        if ((flags & PX_ControlFlag::kDragBottom) != 0)
            bottom = snapped({start.x, start.y + start.h + dy, start.w, start.h}).y - (bounds.y + bounds.h);
        // inset is skipped when no edge changed, so pointer jitter inside one grid cell causes no
        // redraw.
        if (left != 0.0f || top != 0.0f || right != 0.0f || bottom != 0.0f)
            first->inset(left, top, right, bottom, true);
    }
    // The bounds readout is refreshed, with a redraw, on every drag step.
    fillBoundsRecord(true);
}

// Writes this control's bounds into status record 1 and marks this control as its owner. Values
// are rounded to whole numbers: bounds {10, 20, 30, 40} give "x/y 10/20 h/w 30x40". Nothing
// happens when there is no view manager or no such record.
void PX_ViewControl::fillBoundsRecord(bool redraw) {
    PX_StatusRecord* record = viewMan ? viewMan->getStatusRecord(1) : nullptr;
    if (!record) return;
    record->owner = static_cast<const PX_GuiObject*>(this);
    PX_STD::StrncpyWhole(record->title, "Bounds", sizeof record->title);
    std::snprintf(record->detail, sizeof record->detail, "x/y %.0f/%.0f h/w %.0fx%.0f",
                  static_cast<double>(bounds.x), static_cast<double>(bounds.y), static_cast<double>(bounds.w),
                  static_cast<double>(bounds.h));
    viewMan->showStatusRecord(1, redraw);
}

void PX_ViewControl::showBoundsInfo() {
    // The readout is filled only in edit mode, and without a redraw.
    if ((flags & PX_ControlFlag::kEditMode) != 0) fillBoundsRecord(false);
}

//--- edit menu -------------------------------------------------------------------------------------

void PX_ViewControl::buildEditMenu(PX_Point point) {
    buildEditMenu(point, true);
}

// When show is false, no menu is begun and no title is added. The only check is for a view
// manager.
bool PX_ViewControl::beginEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    if (show) {
        viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    }
    return true;
}

// With show false, the items go into whatever menu the view manager is building, and the result is
// false. With show true, the result is whatever showMenu returns. All items are added only in edit
// mode.
bool PX_ViewControl::buildEditMenu(PX_Point point, bool show) {
    if (!beginEditMenu(point, show)) return false;
    if (viewMan->isEditMode()) {
        PX_View_Interface* provider = getProvider();
        const int32_t groups = provider ? provider->getNumParameterGroups() : 0;
        const auto separator = [this] {
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        };
        // The create submenus are offered only by controls that clip their children, which are the
        // ones that can contain new controls.
        if (clipsChildren()) {
            const int32_t create = viewMan->addSubMenu(0, "create control", 0);
            bool any = false;
            // There is one item per registered prototype. The prototype becomes the item's target,
            // which kCreateControl reads back.
            for (const PX_ControlPrototype* type = viewMan->getPrototypeList(); type; type = type->next) {
                viewMan->addMenuItem(create, kCreateControl, type->name, 0, 0,
                                     const_cast<PX_ControlPrototype*>(type));
                any = true;
            }
            // The separator is added only when at least one prototype was listed.
            if (any) viewMan->addMenuItem(create, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
            const int32_t module = viewMan->addSubMenu(create, "module", 0);
            for (int32_t g = 0; g < groups; ++g)
                viewMan->addMenuItem(module, menuValue(kCreateModuleControls, g), groupName(provider, g), 0,
                                     0, nullptr);
            if (groups > 0) viewMan->addMenuItem(create, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
            const int32_t reassign = viewMan->addSubMenu(create, "reassign children", 0);
            for (int32_t g = 0; g < groups; ++g)
                viewMan->addMenuItem(reassign, menuValue(kReassignChildren, g), groupName(provider, g), 0, 0,
                                     nullptr);
        }
        // addParameterMenu uses the provider without checking it, so both ports and a provider are
        // required here.
        if (getNumPorts() > 0 && provider) addParameterMenu(0);
        if (getNumListeners() > 0) {
            const int32_t listenerMenu = viewMan->addSubMenu(0, "Listeners", 0);
            for (int32_t i = 0; i < getNumListeners(); ++i) {
                const PX_PortDefinition* declaration = getListenerDefinition(i);
                const int32_t sub =
                    viewMan->addSubMenu(listenerMenu, declaration ? declaration->name : "", 0);
                // Each listener gets its own submenu. That submenu's id travels to the broadcast
                // in the pointer argument, cast to an integer.
                broadcast(0, PX_ViewMsg::kCollectPorts, i,
                          reinterpret_cast<void*>(static_cast<intptr_t>(sub)));
            }
        }
        if (!graphics.empty()) {
            const int32_t graphicMenu = viewMan->addSubMenu(0, "Graphics", 0);
            for (std::size_t i = 0; i < graphics.size(); ++i) {
                // The packed index is the graphic slot. The "none" item has a null target, so
                // choosing it calls setGraphic with null for that slot.
                const int32_t value = menuValue(kSetGraphic, static_cast<int32_t>(i));
                const int32_t sub = viewMan->addSubMenu(graphicMenu, graphicNames[i], 0);
                viewMan->addMenuItem(sub, value, "none", 0, 0, nullptr);
                viewMan->addGraphicsMenu(sub, value);
            }
        }
        if (!colours.empty()) {
            const int32_t colourMenu = viewMan->addSubMenu(0, "Colours", 0);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const int32_t value = menuValue(kSetColour, static_cast<int32_t>(i));
                const int32_t sub = viewMan->addSubMenu(colourMenu, colourNames[i], 0);
                const int32_t standard = viewMan->addSubMenu(sub, "standard", 0);
                const int32_t defaults = viewMan->addSubMenu(sub, "default", 0);
                viewMan->addMenuItem(sub, value, "none", 0, 0, nullptr);
                // Every colour answers with message 44 (addColourItem).
                int32_t request[] = {sub, value, standard, defaults};
                broadcast(PX_Object::kTypeColour, PX_ViewMsg::kCollect, PX_ViewMsg::kCollectColours, request);
            }
        }
        addLayerMenus(0);
        bool holdsGraphic = false;
        // "size to fit" appears only when at least one graphic slot is filled. Empty slots get no
        // item.
        for (PX_Graphic* graphic : graphics) holdsGraphic = holdsGraphic || graphic;
        if (holdsGraphic) {
            const int32_t fit = viewMan->addSubMenu(0, "size to fit", 0);
            for (PX_Graphic* graphic : graphics)
                if (graphic) viewMan->addMenuItem(fit, kSizeToFit, graphic->getName(), 0, 0, graphic);
        }
        separator();
        viewMan->addMenuItem(0, menuValue(kFrontOrBack, 0), "bring to front", 0, 0, nullptr);
        viewMan->addMenuItem(0, menuValue(kFrontOrBack, 1), "send to back", 0, 0, nullptr);
        // kNoLockItem hides the lock item. Otherwise its check mark shows the current kLocked bit.
        if ((flags & PX_ControlFlag::kNoLockItem) == 0)
            viewMan->addMenuItem(0, kToggleLocked, "locked", 0,
                                 checkFlags((flags & PX_ControlFlag::kLocked) != 0), nullptr);
        viewMan->addMenuItem(0, kRenameControl, "Rename Control", 0, 0, nullptr);
        // Select Children is offered only when the control has at least one child.
        if (firstChild) viewMan->addMenuItem(0, kSelectChildren, "Select Children", 0, 0, nullptr);
    }
    return show ? viewMan->showMenu(0) : false;
}

void PX_ViewControl::addColourItem(PX_Object* sender, const int32_t* request) {
    // Senders that are not colours are ignored. So is a missing request array or a missing view
    // manager.
    auto* colour = dynamic_cast<PX_Colour*>(sender);
    if (!colour || !request || !viewMan) return;
    // The process's fixed colours under "standard", the "default..." colours under "default".
    int32_t menu = request[0];
    // A colour that is not mutable always goes under "standard", whatever its name. A mutable
    // colour whose name starts with "default" goes under "default". Every other colour goes
    // straight into the slot submenu. All of them carry the same value and have the colour as
    // target.
    if (!colour->isMutable())
        menu = request[2];
    else if (std::strncmp(colour->getName(), "default", 7) == 0)
        menu = request[3];
    viewMan->addMenuItem(menu, request[1], colour->getName(), 0, 0, colour);
}

void PX_ViewControl::addParameterMenu(int32_t parent) {
    PX_View_Interface* provider = getProvider();
    // Only called when a provider exists. The caller checks this before calling.
    const int32_t groups = provider->getNumParameterGroups();
    const int32_t parameters = provider->getNumParameters(false);
    const int32_t menu = viewMan->addSubMenu(parent, "Parameters", 0);
    // The accepted parameters of one group for the port, the bound one checked.
    const auto addGroup = [&](int32_t sub, int32_t port, int32_t group) {
        const PX_ControlPort& target = ports[static_cast<std::size_t>(port)];
        for (int32_t p = 0; p < parameters; ++p) {
            ParameterInfo* info = provider->getParameterInfo(p, false);
            if (!info || info->moduleID != group || !acceptsKind(target.definition, info->getKind()))
                continue;
            viewMan->addMenuItem(sub, menuValue(kBindParameter, port), info->longName, 0,
                                 checkFlags(target.parameter == info), info);
        }
    };
    // When the tree stays small, every port gets one submenu per group. For example, 10 groups and
    // 3 ports make 30 cells. Otherwise only the selected module is listed, together with a Select
    // Module submenu for switching.
    if (groups * getNumPorts() <= kMaxParameterMenuCells) {
        for (int32_t port = 0; port < getNumPorts(); ++port) {
            const int32_t portMenu = viewMan->addSubMenu(menu, getPortDefinition(port)->name, 0);
            for (int32_t g = 0; g < groups; ++g)
                addGroup(viewMan->addSubMenu(portMenu, groupName(provider, g), 0), port, g);
        }
        return;
    }
    // A stale shared index, for instance left over from a provider with more groups, is reset to
    // 0.
    if (selectedModule < 0 || selectedModule >= groups) selectedModule = 0;
    char title[64];
    std::snprintf(title, sizeof title, "Module: %s", groupName(provider, selectedModule));
    // The title is built in a local buffer. Like the generated texts of the layer and meta menus,
    // it carries kOwnedText.
    viewMan->addMenuItem(menu, 0, title, 0, PX_MenuFlag::kOwnedText, nullptr);
    for (int32_t port = 0; port < getNumPorts(); ++port)
        addGroup(viewMan->addSubMenu(menu, getPortDefinition(port)->name, 0), port, selectedModule);
    const int32_t select = viewMan->addSubMenu(menu, "Select Module", 0);
    for (int32_t g = 0; g < groups; ++g)
        viewMan->addMenuItem(select, menuValue(kSelectModule, g), groupName(provider, g), 0,
                             checkFlags(g == selectedModule), nullptr);
}

void PX_ViewControl::addLayerMenus(int32_t parent) {
    // The menu id is the parameter named parent; the control's own parent is this->parent. Layer
    // names come from the parent control.
    PX_ViewControl* parentControl = asControl(this->parent);
    const int32_t maskMenu = viewMan->addSubMenu(parent, "LayerMask", 0);
    for (int32_t layer = 0; layer < 32; ++layer) {
        char text[32];
        // A layer without a name in the parent is shown as "Layer N", counted from 1.
        const char* layerName = parentControl ? parentControl->getLayerName(layer) : nullptr;
        if (layerName)
            PX_STD::StrncpyWhole(text, layerName, sizeof text);
        else
            std::snprintf(text, sizeof text, "Layer %d", layer + 1);
        // Bit n of layerMask stands for layer n. Layer 31 uses the top bit.
        const bool on = (static_cast<uint32_t>(layerMask) & (1u << layer)) != 0;
        viewMan->addMenuItem(maskMenu, menuValue(kToggleLayerBit, layer), text, 0,
                             checkFlags(on) | PX_MenuFlag::kOwnedText, nullptr);
    }
    viewMan->addMenuItem(maskMenu, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    // This item packs index 32. The toggle command treats every index of 31 or more as the
    // all-layers choice.
    viewMan->addMenuItem(maskMenu, menuValue(kToggleLayerBit, kAllLayersIndex), "all layers", 0, 0, nullptr);
    // The Layers submenu exists only for controls that have layers of their own. The current layer
    // is checked.
    if (getNumLayers() <= 0) return;
    viewMan->addMenuItem(parent, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const int32_t layers = viewMan->addSubMenu(parent, "Layers", 0);
    viewMan->addMenuItem(layers, kCreateLayer, "Create New", 0, 0, nullptr);
    viewMan->addMenuItem(layers, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    for (int32_t layer = 0; layer < getNumLayers(); ++layer) {
        const char* layerName = getLayerName(layer);
        viewMan->addMenuItem(layers, menuValue(kSetLayer, layer), layerName ? layerName : "", 0,
                             checkFlags(layer == getCurrentLayer()), nullptr);
    }
}

bool PX_ViewControl::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // chosen 0 means the menu closed without a choice. Items added with value 0, such as titles
    // and separators, decode to command 0, which matches no case.
    if (chosen == 0 || !record) return false;
    // Splits the value packed by menuValue. For example, 196615 gives command 7 and index 3.
    const int32_t command = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    // kDesignOwner marks the edit menu and owner 0 marks the run-time context menu. Any other
    // owner is ignored.
    if (owner == PX_MenuFlag::kDesignOwner) return performEditCommand(point, command, index, record);
    if (owner == 0) return performContextCommand(command, index, record);
    return false;
}

bool PX_ViewControl::performEditCommand(PX_Point point, int32_t command, int32_t index,
                                        const PX_MenuItem* item) {
    switch (command) {
    case kCreateControl: {
        const auto* type = static_cast<const PX_ControlPrototype*>(item->target);
        if (!type || !type->creator || !viewMan) return true;
        // The new control's rect is relative to this container, at the click point, with the
        // prototype's default size. For example, a click at 150/80 in a container at 100/50 gives
        // 50/30.
        const PX_Rect rect{point.x - bounds.x, point.y - bounds.y, type->defaultWidth, type->defaultHeight};
        PX_ViewControl* made = type->creator(viewMan, &rect);
        if (!made) return true;
        // A layer mask of -1 has every bit set, so the new control is on all layers.
        addControl(made, -1, true);
        made->setEditMode(true, false);
        made->setVisible(true, -1, false);
        made->invalidate();
        // Bits 0x3F00 of the prototype's flags ask for an attached label and are passed on to
        // createAttachedLabel.
        if ((type->flags & 0x3F00) != 0) made->createAttachedLabel(type->flags & 0x3F00);
        return true;
    }
    case kRenameControl:
        beginRename(this);
        // The name is edited in place, with kNameSize as the capacity.
        if (viewMan) viewMan->beginTextInput(this, kNameSize, name, 0, false);
        PX_STD::print("PX_EditMenuCmd_RenameControl, ok\n");
        return true;
    case kCreateModuleControls:
        if (viewMan) viewMan->createParameterControls(this, index);
        return true;
    case kSetGraphic:
        setGraphic(static_cast<PX_Graphic*>(item->target), index);
        return true;
    case kBindParameter:
        // The packed index is the port. The parameter chosen in the menu is the item's target.
        if (PX_ControlPort* port = getPort(index))
            connectParameterPort(port, static_cast<const ParameterInfo*>(item->target));
        return true;
    case kSelectModule:
        // The choice persists in the shared index, so every later parameter menu opens on this
        // module.
        selectedModule = index;
        return true;
    case kSelectChildren:
        // Only the visible direct children are selected, never deeper descendants.
        for (PX_ViewControl* child = asControl(firstChild); child && viewMan; child = asControl(child->next))
            if (child->isVisible(false)) viewMan->selectControl(child, true);
        return true;
    case kToggleLocked:
        flags ^= PX_ControlFlag::kLocked;
        invalidate();
        return true;
    case kFrontOrBack:
        // Invalidating before and after the restacking redraws both the old and the new overlap.
        invalidate();
        if (index == 0)
            moveToBack();
        else
            moveToFront();
        invalidate();
        return true;
    case kSetLayer:
        setLayer(index);
        return true;
    case kCreateLayer:
        createLayer(nullptr);
        return true;
    case kToggleLayerBit: {
        // "Layer 32" and "all layers" both set the all-but-top mask. Any other index flips its
        // bit, except when that bit is the whole mask. For example, mask 0b101 with index 0
        // becomes 0b100, but mask 0b100 with index 2 stays 0b100, so a single layer cannot be
        // cleared.
        if (index >= kLastLayerIndex) {
            layerMask = kAllButTopLayer;
        } else {
            const int32_t bit = static_cast<int32_t>(1u << index);
            if (layerMask != bit) layerMask ^= bit;
        }
        invalidate();
        return true;
    }
    case kSetColour:
        setColour(static_cast<PX_Colour*>(item->target), index);
        // The inspector is refreshed so its colour rows show the new slot contents.
        updateInspector();
        return true;
    case kListenerCommand:
        setListener(index, static_cast<PX_ControlPort*>(item->target));
        return true;
    case kSizeToFit: {
        auto* graphic = static_cast<PX_Graphic*>(item->target);
        if (!graphic || !viewMan) return false;
        // Only the right and bottom edges change, so the top-left corner stays fixed while the
        // size becomes the graphic's size. The undo group is closed right after the single inset.
        createUndo("size to fit", 0);
        inset(0.0f, 0.0f, graphic->getWidth() - bounds.w, graphic->getHeight() - bounds.h, true);
        viewMan->closeUndoGroup();
        return false;
    }
    case kReassignChildren:
        // Only the first child is asked to reassign, with the chosen group index.
        if (PX_ViewControl* child = asControl(firstChild)) child->reassignPorts(index, true);
        return true;
    default:
        return false;
    }
}

//--- run-time context menu -------------------------------------------------------------------------

bool PX_ViewControl::isLockable(const ParameterInfo* info) {
    // Meters can never be locked, and neither can parameters flagged kNotLockable or kNoKeyEntry.
    // The kLockParameters command applies the same rule port by port.
    return info && info->getKind() != k_meter &&
           (info->flags & (PX_EditorParamFlag::kNotLockable | PX_EditorParamFlag::kNoKeyEntry)) == 0;
}

bool PX_ViewControl::isLearnable(const ParameterInfo* info) {
    if (!info) return false;
    const uint32_t kind = info->getKind();
    constexpr uint32_t kRefused =
        PX_EditorParamFlag::kNotOffered | PX_EditorParamFlag::kNoKeyEntry | PX_EditorParamFlag::kNotLearnable;
    // Besides the excluded kinds and flags, a parameter whose minimum equals its maximum has
    // nothing to learn and is refused.
    return kind != k_meter && kind != k_complex && kind != k_paramRef && (info->flags & kRefused) == 0 &&
           info->minValue != info->maxValue;
}

bool PX_ViewControl::addParameterMenuItems(int32_t menu, PX_ViewMan* viewManager,
                                           const ParameterInfo* const* parameters, int32_t count) {
    if (!viewManager || !parameters) return false;
    // Only the first kNumMenuParameters entries are looked at. A negative count means none.
    count = std::clamp(count, 0, kNumMenuParameters);
    bool lockable = false, locked = false;
    // onlyLearnable ends as the index of the last learnable entry. It is used only when exactly
    // one entry is learnable.
    int32_t learnable = 0, onlyLearnable = -1;
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = parameters[i];
        if (isLockable(info)) {
            lockable = true;
            // The lock item shows "Locked" and a check as soon as any lockable parameter is
            // already locked.
            locked = locked || (info->flags & PX_EditorParamFlag::kLocked) != 0;
        }
        if (isLearnable(info)) {
            ++learnable;
            onlyLearnable = i;
        }
    }
    const auto separator = [&] {
        viewManager->addMenuItem(menu, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    };
    if (lockable)
        viewManager->addMenuItem(menu, kLockParameters, locked ? "Locked" : "Lock", 0, checkFlags(locked),
                                 nullptr);
    PX_ViewControl* root = viewManager->getRootControl();
    // With nothing learnable, or with a MidiLearnPane anywhere under the root, no learn items are
    // added, and no raster item either. The result tells whether the lock item was added.
    if (learnable == 0 || (root && root->findByName32("MidiLearnPane"))) return lockable;
    if (learnable == 1) {
        if (lockable) separator();
        auto* info = const_cast<ParameterInfo*>(parameters[onlyLearnable]);
        // The packed index is the entry's position in the parameters array, not its ParamID.
        viewManager->addMenuItem(menu, menuValue(kMidiLearn, onlyLearnable), "MidiLearn", 0, 0, info);
        viewManager->addMenuItem(menu, menuValue(kMidiUnlearn, onlyLearnable), "MidiUnLearn", 0, 0, info);
        if (lockable) separator();
    } else {
        if (lockable) separator();
        const int32_t learn = viewManager->addSubMenu(menu, "MidiLearn", 0);
        const int32_t unlearn = viewManager->addSubMenu(menu, "MidiUnLearn", 0);
        for (int32_t i = 0; i < count; ++i) {
            if (!isLearnable(parameters[i])) continue;
            auto* info = const_cast<ParameterInfo*>(parameters[i]);
            viewManager->addMenuItem(learn, menuValue(kMidiLearn, i), info->longName, 0, 0, info);
            viewManager->addMenuItem(unlearn, menuValue(kMidiUnlearn, i), info->longName, 0, 0, info);
        }
        separator();
    }
    // The raster is on only when the preference reads exactly "YES". A missing preference counts
    // as off.
    const char* raster = viewManager->getPreference("All", "MouseWheel Raster", 0);
    const bool on = raster && std::strcmp(raster, "YES") == 0;
    viewManager->addMenuItem(menu, menuValue(kWheelRaster, 1), "MouseWheel is rastered", 0, checkFlags(on),
                             nullptr);
    return lockable;
}

void PX_ViewControl::buildContextMenu(int32_t menu) {
    // The array is cleared first so no entry from an earlier menu survives. Unbound ports add null
    // entries, which isLockable and isLearnable reject.
    std::fill(std::begin(menuParameters), std::end(menuParameters), nullptr);
    int32_t count = 0;
    for (int32_t port = 0; port < getNumPorts() && port < kNumMenuParameters; ++port)
        menuParameters[count++] = ports[static_cast<std::size_t>(port)].parameter;
    addParameterMenuItems(menu, viewMan, menuParameters, count);
}

void PX_ViewControl::buildContextMenu(PX_Point point) {
    if (!viewMan) return;
    // Owner 0 routes the choice to performContextCommand.
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    buildContextMenu(0);
    viewMan->showMenu(0);
}

void PX_ViewControl::buildLearnMenu(int32_t menu, int32_t) {
    std::fill(std::begin(menuParameters), std::end(menuParameters), nullptr);
    std::vector<const ParameterInfo*> learnable;
    collectLearnableParameters(learnable);
    // Learnable parameters beyond kNumMenuParameters are dropped.
    const int32_t count = std::min(static_cast<int32_t>(learnable.size()), kNumMenuParameters);
    for (int32_t i = 0; i < count; ++i) menuParameters[i] = learnable[static_cast<std::size_t>(i)];
    if (!viewMan || count == 0) return;
    if (count == 1) {
        auto* info = const_cast<ParameterInfo*>(menuParameters[0]);
        // The plain command values equal menuValue(command, 0), which matches the single entry at
        // index 0.
        viewMan->addMenuItem(menu, kMidiLearn, "MidiLearn", 0, 0, info);
        viewMan->addMenuItem(menu, kMidiUnlearn, "MidiUnLearn", 0, 0, info);
        return;
    }
    const int32_t learn = viewMan->addSubMenu(menu, "MidiLearn", 0);
    const int32_t unlearn = viewMan->addSubMenu(menu, "MidiUnLearn", 0);
    for (int32_t i = 0; i < count; ++i) {
        auto* info = const_cast<ParameterInfo*>(menuParameters[i]);
        viewMan->addMenuItem(learn, menuValue(kMidiLearn, i), info->longName, 0, 0, info);
        viewMan->addMenuItem(unlearn, menuValue(kMidiUnlearn, i), info->longName, 0, 0, info);
    }
}

void PX_ViewControl::addAssignMenu(int32_t menu, int32_t) {
    PX_View_Interface* provider = getProvider();
    const int32_t slots = provider ? provider->getNumMetaParameters() : 0;
    // Nothing is added without a provider or without meta slots.
    if (!viewMan || slots <= 0) return;
    for (int32_t port = 0; port < getNumPorts(); ++port) {
        const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
        // Only float parameters flagged kMetaAssignable get an "assign to" submenu, one per such
        // port.
        if (!info || info->getKind() != k_float || (info->flags & PX_EditorParamFlag::kMetaAssignable) == 0)
            continue;
        const int32_t sub = viewMan->addSubMenu(menu, "assign to", 0);
        provider->getNumMetaParameters(); // the names start again with the first slot
        for (int32_t slot = 0; slot < slots; ++slot) {
            bool assigned = false;
            for (int32_t t = 0; t < provider->getNumMetaTargets(); ++t)
                assigned = assigned || provider->getMetaTarget(slot, t) == info->ParamID;
            // Port and slot share the packed index as port * 256 + slot. For example, port 2 and
            // slot 5 give 517. The split in kAssignMeta assumes slots below 256.
            viewMan->addMenuItem(sub, menuValue(kAssignMeta, port * 256 + slot),
                                 provider->getNextMetaParameterName(), 0,
                                 checkFlags(assigned) | PX_MenuFlag::kOwnedText, nullptr);
        }
    }
}

bool PX_ViewControl::performContextCommand(int32_t command, int32_t index, const PX_MenuItem* item) {
    PX_View_Interface* provider = getProvider();
    switch (command) {
    case kAssignMeta: {
        // Reverses the packing of addAssignMenu: 517 gives port 517 / 256 = 2 and slot 517 % 256 =
        // 5.
        const int32_t port = index / 256, slot = index % 256;
        if (port >= getNumPorts()) {
            PX_STD::print("AssignMeta Parameter Port exceeded");
            return false;
        }
        const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
        if (!info) {
            PX_STD::print("AssignMeta Parameter Port empty");
            return false;
        }
        if (provider) provider->assignMetaTarget(slot, info->ParamID, -1);
        return true;
    }
    case kSetValue: {
        const auto* info = static_cast<const ParameterInfo*>(item->target);
        if (!info || !provider) return false;
        PX_STD::print("setting Param %d to %d", info->ParamID, index);
        // The packed index itself is the new value, sent to the provider as a float.
        const auto value = static_cast<float>(index);
        provider->view_setParameter(info->ParamID, &value);
        return false;
    }
    case kMidiLearn:
    case kMidiUnlearn: {
        const auto* info = static_cast<const ParameterInfo*>(item->target);
        if (info && viewMan) {
            // Learn selects the parameter for MIDI learn. Unlearn goes through
            // sendMidiLearnParameter instead.
            if (command == kMidiLearn)
                viewMan->selectMidiLearnParameter(info->ParamID);
            else
                viewMan->sendMidiLearnParameter(info->ParamID);
        }
        return true;
    }
    case kLockParameters: {
        // A checked item unlocks and an unchecked one locks. All eligible ports get the same
        // state, and ineligible or unbound ports are only logged.
        const bool lock = (item->flags & PX_MenuFlag::kChecked) == 0;
        for (int32_t port = 0; port < getNumPorts(); ++port) {
            ParameterInfo* info = const_cast<ParameterInfo*>(ports[static_cast<std::size_t>(port)].parameter);
            if (!info) {
                PX_STD::print("Port %d empty", port);
            } else if (info->getKind() == k_meter || (info->flags & (PX_EditorParamFlag::kNotLockable |
                                                                     PX_EditorParamFlag::kNoKeyEntry)) != 0) {
                PX_STD::print("CAN NOT LOCK %s", info->longName);
            } else {
                PX_STD::print("LOCKING %s", info->longName);
                if (provider) provider->setParameterLock(info, lock);
            }
        }
        invalidate();
        return true;
    }
    case kWheelRaster:
        if (viewMan) {
            const char* raster = viewMan->getPreference("All", "MouseWheel Raster", 0);
            const bool on = raster && std::strcmp(raster, "YES") == 0;
            // Flips the stored preference. Because a missing value counts as off, the first choice
            // writes "YES".
            viewMan->setPreference("All", "MouseWheel Raster", on ? "NO" : "YES", 0, 0, true);
        }
        return false;
    default:
        return false;
    }
}

//--- cloning ---------------------------------------------------------------------------------------

PX_ViewControl* PX_ViewControl::clone(PX_ViewControl* newParent) {
    return copyInto(newParent);
}

PX_ViewControl* PX_ViewControl::clone(bool withSiblings, PX_ViewControl* newParent, float dx, float dy) {
    // The later siblings are listed first: copies put into this list must not be copied again.
    std::vector<PX_ViewControl*> siblings;
    // Only the siblings after this one are collected. Their copies are made without the dx/dy
    // offset.
    for (PX_ViewControl* s = withSiblings ? asControl(next) : nullptr; s; s = asControl(s->next))
        siblings.push_back(s);
    // The rest of the selection chain is cloned last. Each of those controls goes into its own
    // parent and is shifted by the same offset.
    PX_ViewControl* following = nextSelected != this ? nextSelected : nullptr;
    PX_ViewControl* made = clone(newParent);
    if (made && (dx != 0.0f || dy != 0.0f)) made->moveBy(dx, dy, false, false);
    for (PX_ViewControl* s : siblings) s->clone(newParent);
    if (following) following->clone(false, nullptr, dx, dy);
    return made;
}

PX_ViewControl* PX_ViewControl::copyInto(PX_ViewControl* newParent) {
    // Only controls with a creator can be copied.
    if (!creator) {
        // A design action: the failure is logged, and no exception reaches the host.
        PX_STD::print("Assert failed: \"creator != NULL\" (%s cannot be cloned)", name);
        return nullptr;
    }
    // The copy goes into the given parent or else into this control's parent. A control without
    // either is registered with the view manager directly.
    PX_ViewControl* into = newParent ? newParent : asControl(parent);
    // The position relative to the parent keeps the copy at the same place inside its new
    // container.
    const PX_Rect rect{getRelativeX(), getRelativeY(), bounds.w, bounds.h};
    PX_ViewControl* copy = creator(viewMan, &rect);
    if (!copy) return nullptr;
    // Colour slots are copied up to the shorter of the two lists. Graphics are shared, and each
    // shared graphic is acquired once more for the copy's slot.
    for (std::size_t i = 0; i < colours.size() && i < copy->colours.size(); ++i)
        copy->colours[i] = colours[i];
    for (std::size_t i = 0; i < graphics.size() && i < copy->graphics.size(); ++i) {
        copy->graphics[i] = graphics[i];
        if (graphics[i]) graphics[i]->acquire(1);
    }
    if (into)
        into->addControl(copy, layerMask, true);
    else if (viewMan)
        viewMan->registerControl(copy, true);
    // The copy takes all flags, including kSelected, before the original clears its own kSelected
    // bit.
    copy->visible = visible;
    copy->flags = flags;
    copy->setDesignMaster(this);
    flags &= ~PX_ControlFlag::kSelected;

    PX_PropertyDescriptor mine[kMaxDescriptors], theirs[kMaxDescriptors];
    // Properties are paired by position up to the shorter list. A pair is copied only when both
    // members exist and the types match, and text is cut to the target's capacity.
    const int32_t count = std::min(getPropertyDescriptors(mine, kMaxDescriptors),
                                   copy->getPropertyDescriptors(theirs, kMaxDescriptors));
    for (int32_t i = 0; i < count; ++i) {
        const PX_PropertyDescriptor& from = mine[i];
        const PX_PropertyDescriptor& to = theirs[i];
        if (!from.member || !to.member || from.type != to.type) continue;
        switch (from.type) {
        case PX_PropertyDescriptor::kFloat:
            *static_cast<float*>(to.member) = *static_cast<const float*>(from.member);
            break;
        case PX_PropertyDescriptor::kInteger:
            *static_cast<int32_t*>(to.member) = *static_cast<const int32_t*>(from.member);
            break;
        case PX_PropertyDescriptor::kText:
            if (to.capacity > 0)
                PX_STD::StrncpyWhole(static_cast<char*>(to.member), static_cast<const char*>(from.member),
                                     static_cast<std::size_t>(to.capacity));
            break;
        case PX_PropertyDescriptor::kYesNo:
            *static_cast<bool*>(to.member) = *static_cast<const bool*>(from.member);
            break;
        default:
            break;
        }
    }
    // Ports are bound after the properties. Children are then cloned recursively into the copy; a
    // failed child is logged and does not stop the copy.
    bindClonePorts(copy);
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next))
        if (!child->clone(copy)) PX_STD::print("ERROR: couldn't clone child of %s\n", name);
    copyFontSettings(copy);
    copy->invalidate();
    return copy;
}

void PX_ViewControl::bindClonePorts(PX_ViewControl* copy) {
    PX_View_Interface* provider = getProvider();
    if (!provider || !viewMan) return;
    // The parameters are chosen in one of three ways. While cloning, each port keeps its
    // parameter. A clone mode above 16 looks for the same short name in the next module. Any other
    // non-zero mode adds the mode to ParamID, for example 10 + 4 = 14. Mode 0 leaves the ports
    // unbound.
    const bool sameParameters = viewMan->isCloning();
    const int32_t offset = viewMan->getCloneMode();
    for (int32_t port = 0; port < getNumPorts() && port < copy->getNumPorts(); ++port) {
        const ParameterInfo* source = ports[static_cast<std::size_t>(port)].parameter;
        if (!source) continue;
        const ParameterInfo* target = nullptr;
        if (sameParameters) {
            target = source;
        } else if (offset > 16) {
            const PX_ModuleNameRow* nextModule = provider->getParameterGroup(source->moduleID + 1);
            if (nextModule) {
                // The short name is a fixed-size field, so it is copied into a buffer one byte
                // longer that is already zeroed, which gives findParameter a terminated string.
                char module[sizeof nextModule->shortName + 1] = {};
                std::memcpy(module, nextModule->shortName, sizeof nextModule->shortName);
                target = provider->findParameter(module, source->shortName);
            }
        } else if (offset != 0) {
            target = provider->getParameterInfo(source->ParamID + offset, false);
        }
        // Ports are paired by index, up to the smaller port count of the two controls.
        if (target) copy->connectParameterPort(copy->getPort(port), target);
    }
}

//--- MIDI-learn pane helpers -----------------------------------------------------------------------

PX_ViewControl* PX_ViewControl::findRack() {
    // The search starts at the parent, so this control is never its own rack. It returns the
    // nearest ancestor whose prototype is named "Rack".
    for (PX_ViewControl* c = asControl(parent); c; c = asControl(c->parent)) {
        const PX_ControlPrototype* type = c->getPrototype();
        if (type && std::strncmp(type->name, "Rack", sizeof type->name) == 0) return c;
    }
    return nullptr;
}

void PX_ViewControl::collectControlsBelow(int32_t level, std::vector<PX_ViewControl*>& list) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return;
    // Visits this control and its whole subtree, descending even through controls that are
    // excluded. A control is listed when it is visible, at or below the z level, and is what the
    // root finds at its centre point, meaning nothing covers that point.
    const auto visit = [&](auto&& self, PX_ViewControl* c) -> void {
        if (c->isVisible(false) && c->getZLevel() <= level) {
            const PX_Point centre{c->bounds.x + c->bounds.w / 2.0f, c->bounds.y + c->bounds.h / 2.0f};
            if (root->getControlInPoint(centre, false, nullptr) == c) list.push_back(c);
        }
        for (PX_ViewControl* child = asControl(c->firstChild); child; child = asControl(child->next))
            self(self, child);
    };
    visit(visit, this);
}

//--- inspector -------------------------------------------------------------------------------------

namespace {

// Rows are stacked 20 units apart, so a pane of n rows is 20 * n high.
constexpr float kInspectorRowHeight = 20.0f;
constexpr int32_t kColourRows = 32;
constexpr int32_t kGraphicRows = 32;
constexpr int32_t kParameterRows = 64;
constexpr int32_t kPropertyRows = 100;
// Used rows get layer mask 1 and unused rows get layer mask 4.
constexpr int32_t kShownRow = 1;
constexpr int32_t kHiddenRow = 4;

// Returns null for controls that are not inspector rows. Such rows are still shown or hidden, but
// nothing is bound to them.
PX_InspectorRow* asRow(PX_ViewControl* control) {
    return dynamic_cast<PX_InspectorRow*>(control);
}

// A copy of the model row, dy lower, named by the format and number (so that the next pass finds
// it); none when the row could not be copied.
PX_ViewControl* cloneRow(PX_ViewControl* model, float dy, const char* cloneText, const char* format,
                         int32_t number) {
    PX_STD::print("%s", cloneText);
    // Copies only the model, without its siblings, into the model's own parent, dy lower.
    PX_ViewControl* row = model->clone(false, nullptr, 0.0f, dy);
    if (row) {
        char rowName[PX_GuiObject::kNameSize];
        std::snprintf(rowName, sizeof rowName, format, number);
        row->setName(rowName);
    }
    return row;
}

} // namespace

PX_ViewControl* PX_ViewControl::findInspectorControl(const char* format, int32_t number) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return nullptr;
    char wanted[kNameSize];
    // The wanted name comes from the printf format. For example, "*i*CtrlColour%d" with 3 gives
    // "*i*CtrlColour3". It is looked up by name from the root.
    std::snprintf(wanted, sizeof wanted, format, number);
    return dynamic_cast<PX_ViewControl*>(root->findByName32(wanted));
}

void PX_ViewControl::sizeInspector(PX_ViewControl* rider, PX_ViewControl* pane, int32_t rows) {
    if (!pane) {
        PX_STD::print("sizeInsopector inPane NULL");
        return;
    }
    PX_STD::print("sizeInsopector inPane %s", pane->getName());
    pane->invalidate();
    // The pane height follows the row count even when the rider is missing. For example, 5 rows
    // give 100.
    pane->bounds.h = kInspectorRowHeight * static_cast<float>(rows);
    if (!rider) {
        PX_STD::print("Rider NULL");
        return;
    }
    // Places the pane's top one row below the rider's top. The pane is shown only when the rider
    // is visible, and it is never hidden here.
    pane->moveBy(0.0f, rider->bounds.y + kInspectorRowHeight - pane->bounds.y, false, false);
    if (rider->isVisible(false)) pane->setVisible(true, -1, false);
}

int32_t PX_ViewControl::fillInspectorRows(const char* rowFormat, int32_t rowLimit, int32_t count,
                                          const char* cloneText,
                                          void (*bind)(PX_InspectorRow&, PX_ViewControl*, int32_t)) {
    int32_t counted = 0;
    PX_ViewControl* previous = nullptr;
    // For each row slot, the row is found by name or, when it is needed, cloned one row below the
    // previous one. A null cloneText turns cloning off. A gap with no previous row breaks the
    // chain, so the later rows cannot be cloned.
    for (int32_t i = 0; i < rowLimit; ++i) {
        PX_ViewControl* row = findInspectorControl(rowFormat, i);
        if (!row && i < count && previous && cloneText)
            row = cloneRow(previous, kInspectorRowHeight, cloneText, rowFormat, i);
        if (row) {
            // Used rows are bound to this control and unused rows are bound to null. Row 0 stays
            // shown even when count is 0.
            if (PX_InspectorRow* fields = asRow(row)) bind(*fields, i < count ? this : nullptr, i);
            row->setLayerMask(i < count || i == 0 ? kShownRow : kHiddenRow);
        }
        // The result counts only the used rows that exist. For example, with count 3 and skin rows
        // 0 and 1, row 2 is cloned and the result is 3.
        if (i < count && row) ++counted;
        previous = row;
    }
    return counted;
}

void PX_ViewControl::fillInspectorProperties() {
    PX_ViewControl* nameRow = findInspectorControl("*i*CtrlName", 0);
    PX_PropertyDescriptor descriptors[kMaxDescriptors];
    const int32_t count = getPropertyDescriptors(descriptors, kMaxDescriptors);
    int32_t counted = 0;
    // The name row counts as the pane's first row.
    if (nameRow) {
        if (PX_InspectorRow* fields = asRow(nameRow)) fields->bindText(this, name, kNameSize, "name");
        ++counted;
    }
    for (int32_t i = 0; i < kPropertyRows; ++i) {
        PX_ViewControl* row = findInspectorControl("*i*CtrlProperty%d", i);
        // Property rows are cloned from the name row rather than from the previous row. Row i
        // lands (i + 1) * 20 below the name row.
        if (!row && i < count && nameRow)
            row = cloneRow(nameRow, kInspectorRowHeight * static_cast<float>(i + 1),
                           "creating clone for props!", "*i*CtrlProperty%d", i);
        if (!row) continue;
        if (i < count) {
            if (PX_InspectorRow* fields = asRow(row)) fields->bindDescriptor(this, &descriptors[i]);
            row->setLayerMask(kShownRow);
            ++counted;
        } else {
            row->setLayerMask(kHiddenRow);
        }
    }
    // The pane is sized to the name row plus the bound property rows.
    sizeInspector(findInspectorControl("*i*CtrlRider", 0), findInspectorControl("*i*CtrlProps", 0), counted);
}

void PX_ViewControl::updateInspector() {
    if (!viewMan || !viewMan->getRootControl()) return;
    PX_STD::print("COLOURS");
    // The colour pass fills the slot rows first. A second series of views, numbered from 1, then
    // receives each colour through kColourSelect.
    const int32_t colourCount = std::min(static_cast<int32_t>(colours.size()), kColourRows);
    int32_t rows = fillInspectorRows(
        "*i*CtrlColour%d", kColourRows, colourCount, "creating clone!",
        [](PX_InspectorRow& row, PX_ViewControl* owner, int32_t slot) { row.bindColourSlot(owner, slot); });
    PX_ViewControl* previousView = nullptr;
    for (int32_t i = 0; i < kColourRows; ++i) {
        PX_ViewControl* view = findInspectorControl("*i*Ctrl_Co%d", i + 1);
        if (!view && i < colourCount && previousView)
            view = cloneRow(previousView, kInspectorRowHeight, "creating clone!", "*i*Ctrl_Co%d", i + 1);
        if (view && i < colourCount) {
            PX_STD::print("UpdateInspector Colour on existing View");
            // Used views get the slot and its colour. Unused ones get a null colour and are
            // hidden. These views do not add to the row count used for sizing.
            view->receive(this, PX_ViewMsg::kColourSelect, i, colours[static_cast<std::size_t>(i)]);
            view->setLayerMask(kShownRow);
        } else if (view) {
            view->receive(this, PX_ViewMsg::kColourSelect, i, nullptr);
            view->setLayerMask(kHiddenRow);
        }
        previousView = view;
    }
    sizeInspector(findInspectorControl("*i*ColoursRider", 0), findInspectorControl("*i*CtrlColours", 0),
                  rows);
    PX_STD::print("/COLOURS");

    // Graphic rows follow the same scheme, capped at 32 slots.
    rows = fillInspectorRows(
        "*i*CtrlGraphic%d", kGraphicRows, std::min(static_cast<int32_t>(graphics.size()), kGraphicRows),
        "creating clone for graphics!",
        [](PX_InspectorRow& row, PX_ViewControl* owner, int32_t slot) { row.bindGraphicSlot(owner, slot); });
    sizeInspector(findInspectorControl("*i*GraphicsRider", 0), findInspectorControl("*i*CtrlGraphics", 0),
                  rows);

    // Parameter rows are never cloned, so only the rows present in the skin can show ports.
    rows = fillInspectorRows("*i*CtrlParam%d", kParameterRows, std::min(getNumPorts(), kParameterRows),
                             nullptr, [](PX_InspectorRow& row, PX_ViewControl* owner, int32_t port) {
                                 row.bindParameterPort(owner, port);
                             });
    sizeInspector(findInspectorControl("*i*ParamsRider", 0), findInspectorControl("*i*CtrlParams", 0), rows);

    fillInspectorProperties();
}

//--- parameter controls of a module ----------------------------------------------------------------

void PX_ViewMan::createParameterControls(PX_ViewControl* container, int32_t moduleIndex) {
    PX_View_Interface* provider = getViewInterface();
    if (!container || !provider) return;
    // Parameters carrying this flag bit are skipped.
    constexpr uint32_t kNotShown = 0x100;
    constexpr float kMargin = 12.0f, kRowGap = 24.0f;
    static constexpr const char* kTypeNames[] = {"Button On-Off", "Display", "Knob"};
    PX_ViewControl* previous[3] = {};
    float x = kMargin, y = kMargin, tallest = 0.0f;
    for (int32_t i = 0; i < provider->getNumParameters(false); ++i) {
        PX_STD::print("ParamID %d", i);
        const ParameterInfo* info = provider->getParameterInfo(i, false);
        if (!info || (info->flags & kNotShown) != 0 || info->moduleID != moduleIndex) continue;
        PX_STD::print("Parameter %s", info->shortName);
        const uint32_t kind = info->getKind();
        int32_t which = -1;
        // An integer with range 0..1 becomes "Button On-Off" and any other integer becomes
        // "Display". Float kinds become "Knob", and every other kind is skipped.
        if (kind == k_integer)
            which = info->minValue == 0.0f && info->maxValue == 1.0f ? 0 : 1;
        else if (kind == k_float || kind == k_floatNoStore)
            which = 2;
        if (which < 0) continue;
        const PX_ControlPrototype* type = nullptr;
        // The prototype is found by name. A missing prototype is logged and its parameters are
        // left out.
        for (const PX_ControlPrototype* t = getPrototypeList(); t && !type; t = t->next)
            if (std::strncmp(t->name, kTypeNames[which], sizeof t->name) == 0) type = t;
        if (!type || !type->creator) {
            PX_STD::print("PX_ViewMan::createParameterControls: no control type \"%s\"", kTypeNames[which]);
            continue;
        }
        const float w = type->defaultWidth, h = type->defaultHeight;
        // A control that would reach past the container width minus the margin starts a new row.
        // tallest is the tallest control placed so far, never reset per row.
        if (container->bounds.w - kMargin < w + x) {
            y += tallest + kRowGap;
            x = kMargin;
        }
        PX_ViewControl* made = nullptr;
        // Later controls of the same type are cloned from the last one, so they keep its graphics,
        // colours and properties. They are then moved to x/y inside the container, measured in
        // absolute coordinates.
        if (PX_ViewControl* last = previous[which]) {
            made = last->clone(container);
            if (made)
                made->moveBy(container->bounds.x + x - made->bounds.x,
                             container->bounds.y + y - made->bounds.y, false, false);
        } else {
            // A newly created control gets a rect relative to the container. The label request
            // takes the prototype's full flags.
            const PX_Rect rect{x, y, w, h};
            made = type->creator(this, &rect);
            if (made) {
                container->addControl(made, -1, true);
                if (type->labelCode() != 0) made->createAttachedLabel(type->flags);
            }
        }
        if (!made) continue;
        previous[which] = made;
        // Binding port 0 here replaces any binding the clone brought along.
        made->connectParameterPort(made->getPort(0), info);
        made->setEditMode(true, false);
        made->setVisible(true, -1, false);
        // The next control starts one margin after this one. For example, a 50-wide knob at x 12
        // moves x to 74.
        x += w + kMargin;
        tallest = std::max(tallest, h);
    }
}
