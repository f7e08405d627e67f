/*
 * Implements the overlay shown during MIDI learn: it finds the control under a point by searching
 * the tree with itself hidden, turns presses into learn selections and double clicks into unlearn
 * sends through the view manager, and hands input to layer selectors and racks. collectControls
 * builds the list that draw and renderTint read. receive keeps that list and dragTarget free of
 * controls that go, and marks the list stale after a view is initialized. timer spends
 * redrawCountdown one tick at a time, collecting and re-rendering on each tick, and polls the
 * watch so the view manager reloads its map. renderTint rebuilds the tint and its mask only when
 * asked, missing, resized or the alpha changed.
 */
#include "PX_View/panels/PX_View_MidiLearnPane.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "PX_View/controls/PX_View_Button.h"
#include "PX_View/controls/PX_View_ControlLink.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_LayerSelector.h"
#include "PX_View/panels/PX_ListPanel.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// The pane's one port, "LayerMem", takes integers; init below registers it with the four colour
// names and the one graphic name.
constexpr int32_t kLearnKinds[] = {k_integer};
constexpr PX_PortDefinition kLearnPorts[] = {{0, "LayerMem", 1, kLearnKinds}};
// colours[0], "Background", is the fill of the tint; draw skips the tint entirely when it is not
// set.
constexpr char kColourNames[][32] = {"Background", "Border", "BackHighlight", "Tint"};
constexpr char kGraphicNames[][32] = {"Background"};

// Several panes of one editor start their polls at different ticks.
int32_t randomStart() {
    // Seeded once per process, so each pane's watch starts at its own offset in 0..49.
    static std::minstd_rand generator{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(0, 49)(generator);
}

} // namespace

PX_View_MidiLearnPane::PX_View_MidiLearnPane(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_Pane(viewManager, rect), watch(randomStart()) {
    // Lets the prototype make another pane of this kind through create.
    creator = &create;
    PX_STD::Sprintf(name, "MidiLearnPane %d", serialNumber);
    init(0, 1, kLearnPorts, 0, nullptr, 4, kColourNames, 1, kGraphicNames, true);
    // The pane sits at overlay level 30; collectControls takes only controls at lower levels.
    setZLevel(kOverlayLevel);
}

PX_View_MidiLearnPane::~PX_View_MidiLearnPane() = default;

PX_ViewControl* PX_View_MidiLearnPane::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MidiLearnPane(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MidiLearnPane::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MidiLearnPane");
}

bool PX_View_MidiLearnPane::isType(const PX_ViewControl* control, const char* typeName) {
    const PX_ControlPrototype* type = control ? control->getPrototype() : nullptr;
    // Bounded by the size of the prototype's name field, so a name that fills the field is still
    // compared without reading past it.
    return type && std::strncmp(type->name, typeName, sizeof type->name) == 0;
}

bool PX_View_MidiLearnPane::isHole(PX_ViewControl* control) {
    auto* selector = dynamic_cast<PX_View_LayerSelector*>(control);
    // The control must be a layer selector, be registered under that type name, and report that it
    // works through MIDI learn.
    return selector && isType(control, "LayerSelector") && selector->isThroughMidiLearn();
}

bool PX_View_MidiLearnPane::takesForwardedInput(PX_ViewControl* control) {
    return isHole(control) || isType(control, "Rack");
}

bool PX_View_MidiLearnPane::isLink(PX_ViewControl* control) {
    // Buttons count as links too, so a press on a button learns every parameter it reaches.
    return dynamic_cast<PX_View_ControlLink*>(control) || dynamic_cast<PX_View_Button*>(control);
}

PX_ViewControl* PX_View_MidiLearnPane::controlUnder(PX_Point point) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return nullptr;
    // Click-through alone hands back the control the search met before the pane without looking
    // inside it (a knob in a pane or rack would never be found): the pane also counts as hidden
    // while it searches.
    PX_FlagScope through(clickThrough, true);
    // Both flags are forced only while the search runs.
    PX_FlagScope hidden(visible, false);
    PX_ViewControl* found = root->getControlInPoint(point, false, nullptr);
    // Finding the root or the pane means empty space; mouseDown treats that as a miss and cancels
    // learning.
    return found == this || found == root ? nullptr : found;
}

//--- messages ------------------------------------------------------------------------------------

void PX_View_MidiLearnPane::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A map change keeps the pane redrawing for the next five timer ticks instead of once.
    if (message == PX_ViewMsg::kMidiAssignChanged) {
        PX_STD::print("PX_View_MidiLearnPane::receiveMessage PX_Message_MidiAssignChanged will redraw");
        redrawCountdown = kRedrawAfterMessage;
        return;
    }
    if (message == PX_ViewMsg::kControlGoing && sender) {
        // Erase-remove drops every occurrence of the going control, so no later draw touches it.
        controls.erase(std::remove(controls.begin(), controls.end(), sender), controls.end());
        if (sender == dragTarget) dragTarget = nullptr;
    }
    // The tree may be new after a skin load; draw collects again before using the list.
    if (message == PX_ViewMsg::kViewInitialized) controlsStale = true;
    // Every message, handled above or not, still reaches the base pane.
    PX_View_Pane::receive(sender, message, argument, pointer);
}

void PX_View_MidiLearnPane::reloadMap() {
    if (viewMan) viewMan->reloadMidiAssignMap();
    invalidate();
}

void PX_View_MidiLearnPane::receiveCom(const char* subject, const char* body) {
    // The watch returns true only for an answer that means the map moved; then the view manager
    // reloads its copy and the states are redrawn.
    if (watch.answer("PX_View_MidiLearnPane", subject, body)) reloadMap();
}

//--- learning ------------------------------------------------------------------------------------

bool PX_View_MidiLearnPane::mouseDown(PX_Point point, int32_t modifiers) {
    // controlUnder copes with a missing view manager by returning null, so it may run before the
    // check below.
    PX_ViewControl* control = controlUnder(point);
    if (!viewMan) return false;
    if (!control) {
        viewMan->cancelMidiLearn();
        return false;
    }
    PX_STD::print("found %s", control->getName());
    if (!control->isMidiLearnable()) {
        // A control that is neither learnable nor takes forwarded input ends learning, just like
        // empty space.
        if (!takesForwardedInput(control)) {
            viewMan->cancelMidiLearn();
            return false;
        }
        // The press is forwarded, and the tint is redrawn for thirty ticks so it follows the
        // selector's or rack's change; only a taken press makes the control the drag target.
        const bool taken = control->mouseDown(point, modifiers);
        redrawCountdown = kRedrawAfterForward;
        if (taken) dragTarget = control;
        return taken;
    }
    std::vector<const ParameterInfo*> learnable;
    control->collectLearnableParameters(learnable);
    // One parameter is selected directly; a link selects the first and adds the rest so one
    // controller learns them all; any other multi-parameter control gets a learn menu.
    if (learnable.size() == 1) {
        viewMan->selectMidiLearnParameter(learnable.front()->ParamID);
    } else if (learnable.empty()) {
        PX_STD::print("weird control has no learnable params connected?");
    } else if (isLink(control)) {
        PX_STD::print("weird control with many learnable params is PX_View_ControlLink...");
        viewMan->selectMidiLearnParameter(learnable.front()->ParamID);
        for (std::size_t i = 1; i < learnable.size(); ++i)
            viewMan->addMidiLearnParameter(learnable[i]->ParamID);
    } else {
        PX_STD::print("weird control has many learnable params...");
        // The control owns the popup: the chosen learn or unlearn item reaches the control whose
        // parameters it lists.
        viewMan->beginMenu(control, point, 0);
        control->buildLearnMenu(0, 0);
        viewMan->showMenu(0);
        invalidate();
        // The menu decides, so the base pane does not get the press.
        return false;
    }
    invalidate();
    // After a selection the base pane still gets the press.
    return PX_View_Pane::mouseDown(point, modifiers);
}

void PX_View_MidiLearnPane::mouseDoubleClick(PX_Point point, int32_t) {
    PX_ViewControl* control = controlUnder(point);
    if (!control || !control->isMidiLearnable() || !viewMan) return;
    std::vector<const ParameterInfo*> learnable;
    control->collectLearnableParameters(learnable);
    // Unlearn follows the same split as mouseDown, and every case ends learning at the end.
    if (learnable.size() == 1) {
        viewMan->sendMidiLearnParameter(learnable.front()->ParamID);
    } else if (isLink(control)) {
        PX_STD::print(
            "weird control is PX_View_ControlLink, will unlearn all midi assigns of connected controls");
        for (const ParameterInfo* info : learnable) viewMan->sendMidiLearnParameter(info->ParamID);
    } else {
        PX_STD::print("weird control has many learnable params...don't know what to do..");
    }
    viewMan->cancelMidiLearn();
    invalidate();
}

void PX_View_MidiLearnPane::mouseDrag(PX_Point point) {
    // Only a control that took the press receives drags.
    if (!dragTarget) return;
    dragTarget->mouseDrag(point);
    invalidate();
    redrawCountdown = kRedrawAfterForward;
}

void PX_View_MidiLearnPane::mouseUp(PX_Point point) {
    // The target hears the release, so a selector or rack never keeps a press that did not end.
    if (dragTarget) dragTarget->mouseUp(point);
    dragTarget = nullptr;
}

void PX_View_MidiLearnPane::mouseWheel(float amount, int32_t modifiers) {
    PX_STD::print("PX_View_MidiLearnPane::mouseWheel( int amount, UInt32 inModifiers )");
    // The wheel acts on the rack of the control at the pane's centre, not under the pointer.
    PX_ViewControl* control = controlUnder({bounds.x + bounds.w / 2.0f, bounds.y + bounds.h / 2.0f});
    PX_ViewControl* rack = control ? control->findRack() : nullptr;
    if (!rack || !viewMan) return;
    rack->mouseWheel(amount, modifiers);
    // The pane registers itself with the view manager as the wheel control.
    viewMan->setWheelControl(this);
    invalidate();
    redrawCountdown = kRedrawAfterForward;
}

bool PX_View_MidiLearnPane::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // An empty choice or a missing item is swallowed without reaching the base pane.
    if (chosen == 0 || !item) return true;
    return PX_View_Pane::performMenuCommand(point, owner, chosen, item);
}

//--- the list, the timer and showing --------------------------------------------------------------

void PX_View_MidiLearnPane::collectControls() {
    // The list is emptied and marked fresh first, so a missing root leaves it empty rather than
    // stale.
    controls.clear();
    controlsStale = false;
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return;
    // The real visibility is saved before the search hides the pane, because the walk's test for
    // the pane itself needs it.
    const bool shown = visible;
    PX_FlagScope through(clickThrough, true);
    PX_FlagScope hidden(visible, false); // see controlUnder
    // Controls at level pane-1 or below qualify, that is, strictly below the overlay.
    const int32_t level = getZLevel() - 1;
    const auto visit = [&](auto&& self, PX_ViewControl* c) -> void {
        for (; c; c = dynamic_cast<PX_ViewControl*>(c->next)) {
            // A hidden control is skipped with everything inside it.
            if (c == this ? !shown : !c->isVisible(false)) continue;
            if (c != this && c->getZLevel() <= level) {
                const PX_Point centre{c->bounds.x + c->bounds.w / 2.0f, c->bounds.y + c->bounds.h / 2.0f};
                // A control qualifies only when the root finds it at its own centre, which drops
                // controls covered there by another.
                if (root->getControlInPoint(centre, false, nullptr) == c) controls.push_back(c);
            }
            // Children of every visible control are walked, even when the control itself was not
            // added (for example the pane or a higher-level control).
            self(self, dynamic_cast<PX_ViewControl*>(c->firstChild));
        }
    };
    visit(visit, root);
}

void PX_View_MidiLearnPane::timer() {
    PX_View_Pane::timer();
    // While the countdown runs, every tick recollects the list and renders the tint again.
    if (redrawCountdown > 0) {
        --redrawCountdown;
        reRender = true;
        collectControls();
        invalidate();
    }
    // The watch receives the pane's visibility, so it polls only while the pane is shown.
    if (watch.poll(isVisible(false))) reloadMap();
}

void PX_View_MidiLearnPane::setVisible(bool on, int32_t mask, bool withSiblings) {
    PX_ViewControl::setVisible(on, mask, withSiblings);
    if (on) {
        // Showing the pane hides the preset browser and the general link overlay, remembering only
        // the latter, which hiding the pane shows again if it is still hidden.
        PX_ListPanel::hideIfShown(viewMan, "PresetBrowserOVL");
        if (PX_ListPanel::hideIfShown(viewMan, "GeneralLinkOVL")) hidGeneralLink = true;
        collectControls();
    } else if (hidGeneralLink) {
        PX_ViewControl* link = PX_ListPanel::findInRoot(viewMan, "GeneralLinkOVL");
        if (link && !link->isVisible(false)) link->setVisible(true, -1, false);
        hidGeneralLink = false;
    }
    reRender = true;
    // Any change of visibility cancels a learn in progress.
    if (viewMan) viewMan->cancelMidiLearn();
}

//--- drawing -------------------------------------------------------------------------------------

void PX_View_MidiLearnPane::renderTint() {
    const auto width = static_cast<int32_t>(bounds.w), height = static_cast<int32_t>(bounds.h);
    // The rendered size and alpha are recorded before any early return, so draw's change test
    // compares against this request.
    renderedWidth = width;
    renderedHeight = height;
    renderedAlpha = clickThroughAlpha;
    tintLayer.reset();
    tintMask.reset();
    if (!viewMan || width <= 0 || height <= 0) return;
    const PX_Rect area{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    tintLayer.reset(viewMan->createContext(&area));
    tintMask.reset(viewMan->createContext(&area));
    if (!tintLayer || !tintMask) return;
    tintLayer->setPaintColour(colours[0]);
    tintLayer->fillRect(area);
    // At alpha 1 the tint covers everything; below 1 a mask is built: white everywhere, grey over
    // holes.
    if (clickThroughAlpha < 1.0f) {
        PX_Colour* white = viewMan->findColour("white");
        if (white)
            tintMask->setPaintColour(white);
        else
            tintMask->setPaintColour(0xFFFFFFFFu);
        tintMask->fillRect(area);
        // For example alpha 0.5 gives 127, the colour 0x7F7F7FFF, so about half of the tint stays
        // over a hole.
        const auto grey = static_cast<uint32_t>(std::clamp(clickThroughAlpha, 0.0f, 1.0f) * 255.0f);
        tintMask->setPaintColour((grey << 24) | (grey << 16) | (grey << 8) | 0xFFu);
        for (PX_ViewControl* control : controls) {
            // Only layer-selector holes that are not themselves learnable are cut into the tint.
            if (control->isMidiLearnable() || !isHole(control)) continue;
            // Control bounds are moved into the pane's own coordinates, matching the mask's origin
            // at 0,0.
            tintMask->fillRect({control->bounds.x - bounds.x, control->bounds.y - bounds.y, control->bounds.w,
                                control->bounds.h});
        }
        // The red channel becomes the mask's alpha, and the blur softens the hole edges before the
        // tint is masked.
        tintMask->alphaFromRed();
        tintMask->blur(kBlurWeight, kBlurWeight, kBlurWeight, kBlurWeight, kBlurWeight, kBlurWeight,
                       kBlurWeight, kBlurWeight);
        tintLayer->maskWith(tintMask.get(), 1.0f, false);
    }
    // Cleared only after a full render; the early returns leave it set so the next draw tries
    // again.
    reRender = false;
}

void PX_View_MidiLearnPane::draw(PX_Context* context) {
    if (!context) return;
    if (controlsStale) collectControls();
    if (colours[0]) {
        const bool resized = static_cast<int32_t>(bounds.w) != renderedWidth ||
                             static_cast<int32_t>(bounds.h) != renderedHeight;
        // renderedAlpha starts at -1, so the first draw always renders.
        if (reRender || !tintLayer || resized || clickThroughAlpha != renderedAlpha) renderTint();
        if (tintLayer) tintLayer->drawContext(context, bounds, 0);
    }
    for (PX_ViewControl* control : controls) {
        if (!control->isMidiLearnable()) continue;
        PX_ViewControl* rack = control->findRack();
        // A state is clipped to its rack's bounds, so controls inside a rack do not draw outside
        // it.
        if (rack) {
            context->pushClip();
            context->clipRect(rack->bounds);
        }
        control->drawMidiLearnState(context);
        if (rack) context->popClip();
    }
}

//--- the skin ------------------------------------------------------------------------------------

void PX_View_MidiLearnPane::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_View_Pane::setProperty(propertyName, id, value);
    // The base pane stores the value first; the list panel helper then holds that property to
    // range.
    PX_ListPanel::holdToRange(this, propertyName);
}

int32_t PX_View_MidiLearnPane::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    if (!list) return 0;
    // The one descriptor is clickThroughAlpha, a float between 0 and 1; a null list yields none.
    return PX_PropertyDescriptor::append(list, 0, room,
                                         PX_View_Knob::describe(PX_PropertyDescriptor::kFloat,
                                                                "clickThroughAlpha", nullptr,
                                                                &clickThroughAlpha, 0, 1, 0.2f, 0.1f));
}
