/*
 * Lays out a rack's children as a vertical stack grouped into named units, where each unit is one
 * bit of a child's layer mask. Units come from createLayer, from addControl or from the "layer"
 * skin property. setUnitState and the messages in receive show, hide or select units, and
 * selecting a unit scrolls or raises its children through bringUnitIntoView. Each timer tick calls
 * arrangeUnits, which moves every shown child part of the way to its slot, recomputes
 * contentHeight and clamps scroll; the mouse handlers and draw read those same fields for the
 * scroll bar. writeControl and setProperty round-trip the unit names and every flag that differs
 * from its default.
 */
#include "PX_View/core/PX_View_Rack.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The colour names are in ColourSlot order, so index kBorder pairs with the name "Border".
constexpr char kRackColours[][32] = {"Background", "Border", "ScrollBorder", "ScrollBar"};
constexpr char kRackGraphics[][32] = {"RackBackground"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kScrollBorder = 2, kScrollBar = 3 };

// Packs the command into the upper 16 bits and the kind into the lower 16. For example,
// kAutoScroll (1) with kKindCommand (5) gives 65541, which performMenuCommand splits back apart
// with & 0xFFFF and >> 16.
constexpr int32_t menuValue(int32_t command, int32_t kind) {
    return command * 65536 + kind;
}

// True when the two vertical spans intersect; spans that only touch at an edge, such as a child
// ending exactly at the rack's top, count as apart.
bool overlapsVertically(const PX_Rect& a, const PX_Rect& b) {
    return a.y + a.h > b.y && a.y < b.y + b.h;
}

} // namespace

PX_View_Rack::PX_View_Rack(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Rack %d", serialNumber);
    // Every slot gets a default name, RackUnit 1 to RackUnit 32. createLayer keeps that name when
    // it is called without one, and the "layer" property overwrites it.
    for (int32_t i = 0; i < kMaxUnits; ++i) PX_STD::Sprintf(unitNames[i], "RackUnit %d", i + 1);
    clipsChildrenFlag = true;
    init(0, 0, nullptr, 0, nullptr, 4, kRackColours, 1, kRackGraphics, true);
    // The rack starts with no units; numLayers counts them and bounds findUnit, writeControl and
    // the default unit that addControl picks.
    numLayers = 0;
    currentLayer = 0;
    visible = true;
}

PX_ViewControl* PX_View_Rack::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Rack(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Rack::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Rack");
}

//--- units -----------------------------------------------------------------------------------------

int32_t PX_View_Rack::findUnit(const char* unitName) const {
    if (!unitName) return -1;
    // Only the first numLayers slots are searched, so the default names of units never created are
    // not found. Names are compared on at most kUnitNameSize characters, and the first match wins.
    for (int32_t unit = 0; unit < numLayers; ++unit)
        if (std::strncmp(unitNames[unit], unitName, kUnitNameSize) == 0) return unit;
    return -1;
}

void PX_View_Rack::setLayer(int32_t layer) {
    // Any slot below kMaxUnits is accepted, even one beyond numLayers; a layer out of that range
    // is ignored with no broadcast.
    if (layer < 0 || layer >= kMaxUnits) return;
    currentLayer = static_cast<uint8_t>(layer);
    broadcast(kTypeViewControl, PX_ViewMsg::kLayerSwitched, layer, this);
    invalidate();
}

const char* PX_View_Rack::getLayerName(int32_t layer) {
    return layer >= 0 && layer < kMaxUnits ? unitNames[layer] : nullptr;
}

void PX_View_Rack::createLayer(const char* layerName) {
    // Thirty-two units fill the 32-bit masks that unitBit builds, so a 33rd unit is refused.
    if (numLayers >= kMaxUnits) {
        PX_STD::print("%s: createLayer refused, a rack holds %d units", name, kMaxUnits);
        return;
    }
    // The new unit takes the next index. A null or empty name leaves the slot's constructor
    // default, and setLayer then makes the new unit current.
    const int32_t unit = numLayers++;
    if (layerName && layerName[0]) PX_STD::StrncpyWhole(unitNames[unit], layerName, kUnitNameSize);
    setLayer(unit);
}

void PX_View_Rack::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    if (!child) return;
    // A mask of -1 asks for a unit of the child's own.
    if (childLayerMask == -1) {
        if (numLayers >= kMaxUnits)
            PX_STD::print("%s: no unit left for %s, it joins unit %d", name, child->getName(), numLayers);
        else
            createLayer(nullptr);
        // The child gets the bit of the last unit: the one just created or, when all 32 are in
        // use, unit 31.
        childLayerMask = static_cast<int32_t>(unitBit(std::max(numLayers - 1, 0)));
    }
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    // A child of a shown unit in a visible rack is placed at once by one layout step; any other
    // child is hidden.
    if (visible && (static_cast<uint32_t>(childLayerMask) & shownUnits) != 0)
        arrangeUnits();
    else
        child->setVisible(false, -1, false);
}

//--- layout ----------------------------------------------------------------------------------------

float PX_View_Rack::clampScroll(float value) const {
    // For example, a height of 200 with 500 of content keeps scroll between -300 and 0. When the
    // content fits, bounds.h - contentHeight is positive and the result is 0.
    return std::min(0.0f, std::max(value, bounds.h - contentHeight));
}

void PX_View_Rack::moveChildInside(PX_ViewControl* child, float dx, float dy) {
    if (viewMan) viewMan->setVisibleArea(&bounds);
    child->moveBy(dx, dy, false, false);
    if (viewMan) viewMan->setVisibleArea(nullptr);
}

void PX_View_Rack::showChildInside(PX_ViewControl* child, bool on) {
    if (viewMan) viewMan->setVisibleArea(&bounds);
    child->setVisible(on, -1, false);
    if (viewMan) viewMan->setVisibleArea(nullptr);
}

void PX_View_Rack::arrangeUnits() {
    // The indent comes from the previous step's contentHeight: children are inset by kIndent only
    // while the content fits and draw shows no thumb.
    const float indent = contentHeight > bounds.h ? 0.0f : kIndent;
    // Children stack from the rack's top shifted by scroll, which is zero or negative, so
    // scrolling moves the whole stack up.
    const float top = bounds.y + scroll;
    float stack = top;
    bool moved = false;
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next)) {
        // Children of hidden units are hidden and take no room in the stack.
        if ((static_cast<uint32_t>(child->getLayerMask()) & shownUnits) == 0) {
            if (child->isVisible(false)) showChildInside(child, false);
            continue;
        }
        const PX_Rect place = child->getBounds();
        // Large gaps shrink by the easing fraction on each tick, and small ones close at once.
        // With easing 0.75, a gap of 100 becomes a move of 75; the remaining 25 becomes 18; and
        // the last 7 is within kSnapDistance, so it closes in one step.
        float dy = stack - place.y;
        if (dy > kSnapDistance || dy < -kSnapDistance) dy *= easing;
        // The horizontal offset always closes in one step, and both offsets are truncated to whole
        // pixels.
        const float dx = std::trunc(bounds.x + indent - place.x);
        dy = std::trunc(dy);
        if (dx != 0.0f || dy != 0.0f) {
            moveChildInside(child, dx, dy);
            moved = true;
        }
        const PX_Rect now = child->getBounds();
        // Visibility follows overlap with the rack, so children scrolled wholly out of it are
        // hidden.
        const bool inside = overlapsVertically(now, bounds);
        if (child->isVisible(false) != inside) showChildInside(child, inside);
        // Slots advance by each child's height, so a child's target depends only on scroll and the
        // heights of the shown children above it.
        stack += now.h;
    }
    // Once a whole step moves nothing, easing drops to kEasingSettled. setUnitState raises it to
    // kEasingMove, and scrolling input raises it to 1.0, which closes the full gap in the next
    // step.
    if (!moved) easing = kEasingSettled;
    // Content height is the sum of the shown children's heights.
    contentHeight = stack - top;
    const bool fits = contentHeight <= bounds.h;
    scroll = fits ? 0.0f : clampScroll(scroll);
    // When fitting has changed since the indent was chosen, every child shifts by kIndent to
    // match. For example, content that shrinks from 300 to 150 in a 200-high rack moves all
    // children 6 pixels right.
    if (fits != (indent > 0.0f)) {
        const float shift = fits ? kIndent : -kIndent;
        for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next))
            moveChildInside(child, shift, 0.0f);
    }
    // The rack itself is invalidated only when fitting flips, which is when the scroll thumb
    // appears or goes.
    if (contentFits != fits) {
        contentFits = fits;
        invalidate();
    }
}

void PX_View_Rack::timer() {
    if (visible) arrangeUnits();
}

void PX_View_Rack::bringUnitIntoView(int32_t unit) {
    // A negative unit (what findUnit returns for an unknown name) or kShowNone does nothing.
    if (unit < 0 || showMode == kShowNone) return;
    for (PX_ViewControl* child = asControl(firstChild); child;) {
        // The next sibling is read before moveToFront, which can change the child's place in the
        // list.
        PX_ViewControl* following = asControl(child->next);
        if ((static_cast<uint32_t>(child->getLayerMask()) & unitBit(unit)) != 0) {
            const PX_Rect place = child->getBounds();
            if (showMode == kAutoScroll) {
                // In auto-scroll mode, a child not wholly inside the rack is centred. With the
                // rack at y 0 and 200 high, a 50-high child at y 400 adds 75 - 400 = -325 to
                // scroll before clamping. Every child of the unit is handled in turn, so when
                // there are several, the last one decides.
                const bool fullyInside = place.y >= bounds.y && place.y + place.h <= bounds.y + bounds.h;
                if (!fullyInside && contentHeight > bounds.h)
                    scroll = clampScroll(scroll + (bounds.h - place.h) / 2.0f + (bounds.y - place.y));
            } else {
                // Selected-on-top mode resets scroll to zero instead of centring.
                scroll = 0.0f;
                child->moveToFront();
            }
        }
        child = following;
    }
    invalidate();
}

void PX_View_Rack::setUnitState(const char* unitName, int32_t state) {
    // Easing is raised even for an unknown name, so the next layout steps ease at kEasingMove.
    easing = kEasingMove;
    const int32_t unit = findUnit(unitName);
    if (unit < 0) return;
    if (state == kHide || state == kShow) {
        // Showing or hiding only changes the mask; the children move, appear or hide on later
        // layout steps.
        shownUnits = state == kShow ? shownUnits | unitBit(unit) : shownUnits & ~unitBit(unit);
        invalidate();
        return;
    }
    if (state != kSelect) return;
    // Selecting the unit that is already selected sends no hint messages but still brings it into
    // view. A change first broadcasts 0 with the old name, if there is one, and then 1 with the
    // new name.
    if (std::strncmp(selectedUnit, unitNames[unit], kUnitNameSize) != 0) {
        if (selectedUnit[0]) broadcast(kTypeViewControl, PX_ViewMsg::kHintText, 0, selectedUnit);
        PX_STD::StrncpyWhole(selectedUnit, unitNames[unit], kUnitNameSize);
        broadcast(kTypeViewControl, PX_ViewMsg::kHintText, 1, selectedUnit);
    }
    bringUnitIntoView(unit);
}

//--- mouse -----------------------------------------------------------------------------------------

bool PX_View_Rack::mouseDown(PX_Point point, int32_t modifiers) {
    // The right button opens the show-mode menu. It is opened with owner 0, so its choices reach
    // the non-design branch of performMenuCommand.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (!viewMan) return false;
        constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
        auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
        viewMan->beginMenu(this, point, 0);
        viewMan->addMenuItem(0, menuValue(kAutoScroll, kKindCommand), "auto scroll", 0,
                             mark(showMode == kAutoScroll), nullptr);
        viewMan->addMenuItem(0, menuValue(kSelectedOnTop, kKindCommand), "selected on top", 0,
                             mark(showMode == kSelectedOnTop), nullptr);
        viewMan->showMenu(0);
        return false;
    }
    lastMouse = point;
    // A drag counts only when the press lies in the rightmost kScrollBarWidth pixels and the
    // content overflows; otherwise the press is refused and mouseDrag ignores the moves that
    // follow.
    scrollDragOff = !(point.x >= bounds.x + bounds.w - kScrollBarWidth && contentHeight > bounds.h);
    if (scrollDragOff) return false;
    // Easing 1.0 makes the next layout step close the full distance, so the children follow the
    // scroll without lag.
    easing = 1.0f;
    return true;
}

void PX_View_Rack::mouseDrag(PX_Point point) {
    // A rack of no height (a skin may give one) has no scroll bar to drag.
    if (scrollDragOff || !(bounds.h > 0.0f)) return;
    // The drag distance is scaled by contentHeight over the height, so the thumb tracks the
    // pointer. For example, dragging 10 pixels down with 500 of content in a 200-high rack changes
    // scroll by -25.
    scroll = clampScroll(std::trunc(scroll - (point.y - lastMouse.y) * contentHeight / bounds.h));
    invalidate();
    easing = 1.0f;
    lastMouse = point;
}

void PX_View_Rack::mouseWheel(float amount, int32_t) {
    // The wheel does nothing while the content fits. Each unit of amount scrolls kWheelStep
    // pixels, and positive amounts scroll towards the top.
    if (!(contentHeight > bounds.h)) return;
    scroll = clampScroll(scroll + amount * kWheelStep);
    invalidate();
    easing = 1.0f;
    if (viewMan) viewMan->setWheelControl(this);
}

//--- menus -----------------------------------------------------------------------------------------

void PX_View_Rack::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    // The rack's name heads the menu as an item of value 0, ahead of the base class's items.
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    auto item = [&](int32_t parentMenu, int32_t command, const char* text, uint32_t itemFlags) {
        viewMan->addMenuItem(parentMenu, menuValue(command, kKindCommand), text, 0, itemFlags, nullptr);
    };
    auto separator = [&] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    // The embed item appears only while something is selected.
    if (viewMan->getSelection()) {
        separator();
        item(viewMan->addSubMenu(0, "Selection", 0), kEmbed, "embed to Layer", kItem);
    }
    separator();
    char rename[64];
    // The rename item's text names the current unit and is truncated to fit the 64-byte buffer.
    std::snprintf(rename, sizeof rename, "rename %s", unitNames[currentLayer]);
    item(0, kRenameUnit, rename, kItem | PX_MenuFlag::kOwnedText);
    separator();
    item(0, kMovable, "movable", mark(movable));
    item(0, kHideOnInit, "hideOnInit", mark(hideOnInit));
    viewMan->showMenu(0);
}

bool PX_View_Rack::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Null items, and items not packed by menuValue with kKindCommand, go to the base class's
    // handler.
    if (!record || (record->value & 0xFFFF) != kKindCommand)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t command = record->value >> 16;
    if (owner != PX_MenuFlag::kDesignOwner) {
        // Choosing the mode already in effect turns it off (kShowNone). Any other command from
        // this menu is ignored but still reported as handled.
        if (command == kAutoScroll || command == kSelectedOnTop) showMode = showMode == command ? 0 : command;
        return true;
    }
    switch (command) {
    case kEmbed:
        // Each selected control is embedded into the current unit through receive. The next
        // selection is read first, and the walk stops at null or when a control returns itself as
        // the next one.
        for (PX_ViewControl* selected = viewMan ? viewMan->getSelection() : nullptr; selected;) {
            PX_ViewControl* following = selected->getNextSelected();
            receive(selected, PX_ViewMsg::kEmbed, static_cast<int32_t>(unitBit(currentLayer)), nullptr);
            selected = following == selected ? nullptr : following;
        }
        break;
    case kHideOnInit:
        hideOnInit = !hideOnInit;
        break;
    case kRenameUnit:
        // Text input edits the current unit's name in place, limited to kUnitNameSize;
        // kTextEntryDone in receive then redraws the rack.
        if (viewMan) viewMan->beginTextInput(this, kUnitNameSize, unitNames[currentLayer], 0, false);
        break;
    // kMovable, and any command not listed, toggles movable.
    default:
        movable = !movable;
        break;
    }
    return true;
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_Rack::draw(PX_Context* context) {
    if (!context) return;
    const float x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    if (PX_Graphic* graphic = getGraphic(0))
        graphic->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawRect({x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f}, 0.8f);
    }
    if (PX_Colour* track = getColour(kScrollBorder)) {
        context->setPaintColour(track);
        context->drawRect({x + w - kScrollBarWidth + 0.5f, y + 0.5f, kScrollBarWidth, h - 1.0f}, 0.8f);
    }
    PX_Colour* thumb = getColour(kScrollBar);
    // For example, in a 200-high rack with 500 of content and scroll -300, the thumb sits 120
    // pixels down and is about 79 high, in proportion to the part in view.
    if (thumb && contentHeight > h) {
        context->setPaintColour(thumb);
        context->fillRect({x + w - kScrollBarWidth + 1.5f, y + 1.5f - scroll * h / contentHeight,
                           kScrollBarWidth - 2.0f, (h - 3.0f) * h / contentHeight});
    }
}

void PX_View_Rack::drawEditOverlay(PX_Context* context) {
    PX_ViewControl::drawEditOverlay(context);
    PX_View_Pane::drawLayerOverlay(context, this);
}

void PX_View_Rack::drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                              bool withSiblings) {
    if (!context || !rect) return;
    // The rack's bounds clip its own drawing and its children's. The base class is told not to
    // draw siblings; they are drawn after the clip is popped, so the rack does not cut them.
    context->pushClip();
    context->clipRect(bounds);
    PX_ViewControl::drawInRect(context, rect, drawSelf, drawOverlay, false);
    context->popClip();
    for (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr; sibling;
         sibling = asControl(sibling->next))
        sibling->drawInRect(context, rect, drawSelf, drawOverlay, false);
}

void PX_View_Rack::setVisible(bool on, int32_t mask, bool withSiblings) {
    // The rack itself changes only when the mask shares a bit with its layer mask, and such a
    // change also clears its selected flag.
    if ((mask & layerMask) != 0) {
        flags &= ~PX_ControlFlag::kSelected;
        visible = on;
    }
    // Children are refreshed whether or not the rack changed: each is visible only when its unit
    // is shown and the rack is visible.
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next)) {
        const bool shown = (static_cast<uint32_t>(child->getLayerMask()) & shownUnits) != 0;
        child->setVisible(shown && visible, -1, false);
    }
    // Siblings get the original request, not the rack's resulting visibility.
    if (withSiblings)
        if (PX_ViewControl* sibling = asControl(next)) sibling->setVisible(on, mask, true);
    invalidate();
}

//--- messages --------------------------------------------------------------------------------------

void PX_View_Rack::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    // The argument carries a UnitState: 0 hides, 1 shows, 2 selects.
    case PX_ViewMsg::kUnitSwitched: {
        const auto* unitName = static_cast<const char*>(pointer);
        if (unitName && findUnit(unitName) >= 0) setUnitState(unitName, static_cast<int32_t>(argument));
        break;
    }
    case PX_ViewMsg::kEmbed:
        // The argument is the layer mask to embed the sender into.
        PX_View_Pane::embedInto(this, sender, static_cast<int32_t>(argument),
                                "PX_Message_PaneEmbedToLayerReply ");
        break;
    case PX_ViewMsg::kTextEntryDone:
        invalidate();
        break;
    case PX_ViewMsg::kViewInitialized:
        if (hideOnInit) setVisible(false, -1, false);
        break;
    case PX_ViewMsg::kHintText:
        // The rack's own selection already brought its unit into view.
        if (argument && sender != this && showMode >= kAutoScroll)
            bringUnitIntoView(findUnit(static_cast<const char*>(pointer)));
        break;
    case PX_ViewMsg::kRackReassigned: {
        auto* member = dynamic_cast<PX_ViewControl*>(sender);
        const int32_t unit = findUnit(static_cast<const char*>(pointer));
        // Only direct children of this rack are reassigned, and their whole mask is replaced by
        // the one unit's bit.
        if (member && member->parent == this && unit >= 0)
            member->setLayerMask(static_cast<int32_t>(unitBit(unit)));
        break;
    }
    default:
        break;
    }
    // Every message, whether handled here or not, also reaches the base class.
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_Rack::writeControl(PX_VirtualFile* writer) {
    // The base class writes its lines first. Then comes one layer line per unit in index order,
    // followed only by the flags that differ from their defaults.
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    constexpr int kLine = 512;
    for (int32_t unit = 0; unit < numLayers; ++unit)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", name, unit,
                        unitNames[unit]);
    if (movable) writer->fprintf(kLine, "\nPROPERTY control='%s' name='movable' id='0' value='YES'", name);
    if (hideOnInit)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'", name);
    if (!allowSwapping)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='allowSwapping' id='0' value='NO'", name);
}

void PX_View_Rack::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return;
    if (std::strcmp(propertyName, "layer") == 0) {
        // Unit names are 32 x 32 and unit masks 32 bits wide.
        if (id < 0 || id >= kMaxUnits) {
            PX_STD::print("%s: layer id %d refused (units 0 to %d)", name, id, kMaxUnits - 1);
            return;
        }
        PX_STD::StrncpyWhole(unitNames[id], value, kUnitNameSize);
        // An id beyond numLayers grows it to id + 1, and skipped ids keep their constructor names,
        // so setting only ids 0 and 3 gives four units.
        if (id >= numLayers) numLayers = static_cast<uint8_t>(id + 1);
        return;
    }
    // Each flag can only be moved off its default here, matching writeControl, which writes only
    // values that differ from the defaults.
    if (std::strcmp(propertyName, "movable") == 0) {
        if (std::strcmp(value, "YES") == 0) movable = true;
    } else if (std::strcmp(propertyName, "hideOnInit") == 0) {
        if (std::strcmp(value, "YES") == 0) hideOnInit = true;
    } else if (std::strcmp(propertyName, "allowSwapping") == 0) {
        if (std::strcmp(value, "NO") == 0) allowSwapping = false;
    } else {
        PX_ViewControl::setProperty(propertyName, id, value);
    }
}
