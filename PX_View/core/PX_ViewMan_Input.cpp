// The view manager's input: window points to editor points, the mouse gesture and its design-mode
// selection, double clicks, the wheel, drag and drop over the editor, the keyboard focus and its
// walk, the selection list, and the keys (design keys and run keys). The window system's part of
// double clicks (PX_AGG_ViewMan) is here too. editor thread only.

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// The number of ticks setWheelControl gives the wheel control's countdown; each kept wheel step
// restores it.
constexpr int32_t kWheelTicks = 20;
// The z level given to panels when they are opened.
constexpr int32_t kPanelZLevel = 100;
// The maximum length of the name entry that handleDoubleClick starts.
constexpr int32_t kNameEntryLength = 32;
// How far past the focus edge a focus walk looks for a control.
constexpr float kWalkReach = 1000.0f;

// Framework key codes.
constexpr int32_t kKeyBackspace = 8;
// These codes are framework values rather than ASCII, except that backspace, tab and escape share
// their ASCII numbers.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEscape = 27;
// The four arrow codes are consecutive, 28 to 31, which lets isArrow test a range.
constexpr int32_t kKeyLeft = 28;
constexpr int32_t kKeyRight = 29;
constexpr int32_t kKeyUp = 30;
constexpr int32_t kKeyDown = 31;

bool isArrow(int32_t key) {
    return key >= kKeyLeft && key <= kKeyDown;
}

// The parameter bound to port 0; none without ports or binding.
const ParameterInfo* firstPortParameter(PX_ViewControl* control) {
    // A control with no ports or a null control gives null here, so callers only need to check the
    // result.
    const PX_ControlPort* port = control && control->getNumPorts() > 0 ? control->getPort(0) : nullptr;
    return port ? port->parameter : nullptr;
}

PX_Point centreOf(const PX_Rect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Halves round toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
float roundHalfUp(float value) {
    return std::floor(value + 0.5f);
}

// The focus walk's search: the visible controls that take key focus, depth first (a control, its
// children, its later siblings), whose centre lies in the area; the one nearest to the focus
// centre wins, the first found on ties.
struct FocusSearch {
    // Only controls whose centre lies inside this rectangle are candidates.
    PX_Rect area;
    // The centre of the current focus, which distances are measured from.
    PX_Point from;
    // The current focus, which is never chosen.
    const PX_ViewControl* focus = nullptr;
    PX_ViewControl* best = nullptr;
    // Meaningful only once best is set.
    float bestDistance = 0.0f;

    void visit(PX_ViewControl* first) {
        for (PX_ViewControl* c = first; c; c = asControl(c->next)) {
            // The continue comes before the recursion, so a hidden control's whole subtree is
            // skipped.
            if (!c->isVisible(false)) continue; // and its children with it
            const PX_Point centre = centreOf(c->getBounds());
            if (c != focus && area.holds(centre) && c->canTakeKeyFocus()) {
                const float distance = std::hypot(centre.x - from.x, centre.y - from.y);
                // The comparison is strict, so on equal distance the control found first in
                // depth-first order stays.
                if (!best || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
            visit(asControl(c->firstChild));
        }
    }
};

} // namespace

//--- points ------------------------------------------------------------------------------------------

void PX_ViewMan::setMouseOrigin(float x, float y) {
    // The origin is stored relative to the root control's position, while the context gets the raw
    // window point.
    const PX_Rect root = rootControl ? rootControl->getBounds() : PX_Rect{};
    mouseOrigin = {x - root.x, y - root.y};
    if (PX_Context* context = getContext()) context->setOrigin(x, y);
}

// Subtracts the origin, applies inverseScale when scaled, then rounds. For example with origin x 5
// and inverseScale 0.5, window x 102 gives 97 × 0.5 = 48.5, which rounds to 49.
PX_Point PX_ViewMan::toEditorPoint(PX_Point windowPoint) const {
    float x = windowPoint.x - mouseOrigin.x;
    float y = windowPoint.y - mouseOrigin.y;
    if (scale != 1.0f) {
        x *= inverseScale;
        y *= inverseScale;
    }
    return {roundHalfUp(x), roundHalfUp(y)};
}

bool PX_ViewMan::insideExcludedArea(PX_Point point) const {
    // A zero width means there is no excluded area, so no point is inside it.
    return excludedArea.w > 0.0f && excludedArea.holds(point);
}

PX_ViewControl* PX_ViewMan::controlUnder(PX_Point point) {
    return rootControl ? rootControl->getControlInPoint(point, false, nullptr) : nullptr;
}

// Unlike toEditorPoint, this does not subtract mouseOrigin; it only scales and rounds before the
// lookup.
PX_ViewControl* PX_ViewMan::getControlAtPoint(PX_Point point) {
    if (scale != 1.0f) point = {point.x * inverseScale, point.y * inverseScale};
    point = {roundHalfUp(point.x), roundHalfUp(point.y)};
    return insideExcludedArea(point) ? nullptr : controlUnder(point);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_ViewMan::enterEvent(const char* refusal, int32_t modifiers) {
    // A blocked manager refuses events silently. A second event arriving while one is in progress
    // is refused with the given message, if there is one.
    if (eventsBlocked) return false;
    if (inEvent) {
        if (refusal) PX_STD::print("%s", refusal);
        return false;
    }
    // The modifiers are stored before inEvent is set, so runCommand can read them during this
    // event.
    lastModifiers = modifiers;
    inEvent = true;
    return true;
}

bool PX_ViewMan::handleMouseDown(PX_Point windowPoint, int32_t modifiers) {
    if (!enterEvent("not taking handleMouseDown Event", modifiers)) return false;
    // The scope guard covers inEvent for the rest of the handler, whichever return is taken.
    const PX_FlagScope guard(inEvent, true, false);
    const PX_Point point = toEditorPoint(windowPoint);
    // A click ends any wheel edit in progress before anything else, even when the click is then
    // refused.
    if (PX_ViewControl* wheeled = wheelControl) {
        wheelControl = nullptr;
        wheelCountdown = 0;
        wheeled->endWheelEdit();
    }
    if (insideExcludedArea(point)) return false;
    // A pending theme blocks clicks, as does absolutelyNoDrawing below.
    if (pendingTheme >= 0) {
        PX_STD::print("omg... handleMouseDown during timed setup");
        return false;
    }
    if (absolutelyNoDrawing) {
        PX_STD::print("omg... handleMouseDown during absolutelyNoDrawing");
        return false;
    }
    if (tracking && focusControl) {
        // The old gesture ends as a mouse-up would end it: its host gestures close, and its undo
        // group closes before the new click adds steps.
        PX_STD::print("dragging was interrupted. sending mouse up");
        tracking = false;
        focusControl->handleMouseUp(point);
        closeUndoGroup();
    }
    // The focus moves to the clicked control on every accepted click. The walk anchor is reset so
    // the next arrow walk starts from this control.
    tracking = false;
    PX_ViewControl* control = controlUnder(point);
    setFocusControl(control);
    focusAnchor = nullptr;
    focusDirection = 0;
    // setFocusControl returns early without a root, which leaves the focus different from control;
    // such a click is refused.
    if (!control || focusControl != control) return false;

    if ((control->getFlags() & PX_ControlFlag::kEditMode) == 0) {
        // The host may take a click on an automatable parameter for itself.
        const ParameterInfo* info = firstPortParameter(control);
        // Only ports whose parameter has the gesture flag are offered to the host. When the host
        // takes the click, the control never sees it.
        if (info && (info->flags & PX_EditorParamFlag::kGesture) != 0 && viewInterface &&
            viewInterface->handleHostParameterCommand(static_cast<int32_t>(info->ParamID), modifiers))
            return false;
    } else if ((modifiers & PX_Modifier::kRightButton) == 0) {
        bool answer = false;
        if (selectOnMouseDown(modifiers, &answer)) return answer;
    }
    if (!focusControl) return false;
    // tracking stays true only when the control asks for the drag and up events that follow.
    tracking = focusControl->handleMouseDown(point, modifiers);
    if (const ParameterInfo* info = firstPortParameter(focusControl)) {
        lastClickedParameter = info;
        // Only clicks on controls with a parameter on port 0 are counted.
        ++clickCount;
    }
    return tracking;
}

// Returns true when handleMouseDown must stop and return *answer. Returns false when the click
// should go on to the focus control, which this may change to a selected ancestor or to a fresh
// clone.
bool PX_ViewMan::selectOnMouseDown(int32_t modifiers, bool* answer) {
    PX_ViewControl* control = focusControl;
    // Shift toggles the clicked control in the selection. On the design root it does nothing and
    // the click is refused.
    if ((modifiers & PX_Modifier::kShift) != 0) {
        *answer = false;
        if (control == designRoot) return true;
        control->setFlags(PX_ControlFlag::kSelected, !control->isSelected());
        control->invalidate();
        rebuildSelection(nullptr, false);
        if (control->isSelected()) control->updateInspector();
        *answer = true;
        return true;
    }
    bool justSelected = false;
    if (!control->isSelected()) {
        // The design root is never selected this way. A click on it clears the selection, because
        // clearFirst is true.
        justSelected = control != designRoot;
        rebuildSelection(justSelected ? control : nullptr, true);
        // The tree view, if present, is turned to the clicked control's siblings.
        if (PX_ViewControl* treeView = findControlNamed("*i*TreeView")) {
            treeView->showChildrenOf(asControl(control->parent));
            treeView->invalidate();
        }
    } else {
        // A control inside a selected one is dragged with its selected ancestor.
        PX_ViewControl* target = control;
        while ((target->getFlags() & PX_ControlFlag::kInsideSelected) != 0 && asControl(target->parent))
            target = asControl(target->parent);
        focusControl = target;
    }
    if ((modifiers & PX_Modifier::kControl) != 0 && selection) {
        // The cloning flag is on only during the clone call, and only when Alt is held with
        // Control.
        cloning = (modifiers & PX_Modifier::kAlt) != 0;
        PX_ViewControl* copy = selection->clone(nullptr);
        cloning = false;
        rebuildSelection(nullptr, false);
        // The drag then goes to the copy, leaving the original in place.
        if (copy) focusControl = copy;
        return false;
    }
    // With first-click mode on, a click that only selects a control is taken by the manager and
    // does not reach the control.
    if (justSelected && firstClick) {
        *answer = true;
        return true;
    }
    return false;
}

void PX_ViewMan::handleMouseDrag(PX_Point windowPoint) {
    if (!tracking || eventsBlocked || !focusControl) return;
    // The static flag refuses a drag that arrives while another is still being handled.
    static bool dragging = false; // one editor thread per process
    if (dragging) {
        PX_STD::print("MOUSE DRAGS TWICE");
        return;
    }
    const PX_FlagScope guard(dragging, true, false);
    focusControl->handleMouseDrag(toEditorPoint(windowPoint));
}

void PX_ViewMan::handleMouseUp(PX_Point windowPoint) {
    // Without a gesture in progress, the up event only clears inEvent.
    if (!tracking) {
        inEvent = false;
        PX_STD::print("MouseUp Without Tracking\n");
        return;
    }
    // The gesture began before any block: it ends here in every case, so the host hears the end
    // of every edit that began.
    tracking = false;
    // The guard keeps inEvent at its current value during the control's up handler.
    const PX_FlagScope guard(inEvent, inEvent, false);
    if (focusControl) focusControl->handleMouseUp(toEditorPoint(windowPoint));
    closeUndoGroup();
}

bool PX_ViewMan::handleDoubleClick(PX_Point windowPoint, int32_t modifiers) {
    if (!enterEvent("not taking handleDoubleClick Event", modifiers)) return false;
    const PX_FlagScope guard(inEvent, true, false);
    const PX_Point point = toEditorPoint(windowPoint);
    if (insideExcludedArea(point)) return false;
    PX_ViewControl* control = controlUnder(point);
    if (!control) return false;
    const PX_ControlPrototype* type = control->getPrototype();
    const bool label = type && std::strcmp(type->name, "Label") == 0;
    // In edit mode a double click starts renaming. Labels, and controls outside edit mode, get the
    // double click themselves.
    if ((control->getFlags() & PX_ControlFlag::kEditMode) != 0 && !label) {
        // The name is entered into a copy; the control takes it at the end of the entry (message
        // 58) unless it is too short or another control's.
        PX_STD::StrncpyWhole(renameText, control->getName(), sizeof renameText);
        PX_ViewControl::beginRename(control);
        beginTextInput(control, kNameEntryLength, renameText, 0, false);
    } else {
        control->mouseDoubleClick(point, modifiers);
    }
    closeUndoGroup();
    // The result is always false, whichever branch ran.
    return false;
}

// Two downs count as a double click only at exactly the same point within kDoubleClickMs. The
// stored click is not updated then, so a third quick click is measured against the first click's
// time.
bool PX_AGG_ViewMan::handleMouseDown(PX_Point point, int32_t modifiers) {
    const uint32_t now = takeEventTime();
    if (clickRemembered && point.x == lastClickPosition.x && point.y == lastClickPosition.y &&
        now - lastClickTime <= kDoubleClickMs) {
        handleDoubleClick(point, modifiers);
        return false;
    }
    clickRemembered = true;
    lastClickPosition = point;
    lastClickTime = now;
    return PX_ViewMan::handleMouseDown(point, modifiers);
}

// A time stored with the event is used once and then cleared. Without one, milliseconds since
// start are used, cut to 32 bits, so the value wraps about every 49.7 days.
uint32_t PX_ViewMan::takeEventTime() {
    if (eventTimeSet) {
        eventTimeSet = false;
        return eventTime;
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(secondsSinceStart() * 1000.0));
}

//--- wheel -------------------------------------------------------------------------------------------

void PX_ViewMan::setWheelControl(PX_ViewControl* control) {
    wheelControl = control;
    wheelCountdown = kWheelTicks;
}

// A wheel step inside the current wheel control stays with it. Outside, the old wheel edit ends
// and the control under the pointer starts a new one. The undo group is left open only while
// wheelGroupOpen is set.
void PX_ViewMan::handleMouseWheel(PX_Point windowPoint, int32_t modifiers, float delta) {
    if (!enterEvent(nullptr, modifiers)) return;
    const PX_FlagScope guard(inEvent, true, false);
    const PX_Point point = toEditorPoint(windowPoint);
    if (insideExcludedArea(point)) return;
    bool taken = false;
    if (PX_ViewControl* wheeled = wheelControl) {
        if (wheeled->getBounds().holds(point)) {
            wheeled->mouseWheel(delta, modifiers);
            // The countdown is renewed only when the control is still the wheel control after its
            // handler and still wants the wheel.
            if (wheelControl == wheeled && wheeled->wantsMouseWheel()) wheelCountdown = kWheelTicks;
            taken = true;
        } else {
            // The wheel left its control: the edit ends now, and this step goes to the control
            // under the pointer.
            wheelControl = nullptr;
            wheelCountdown = 0;
            wheeled->endWheelEdit();
        }
    }
    if (!taken) {
        if (PX_ViewControl* control = controlUnder(point)) {
            control->beginWheelEdit();
            control->mouseWheel(delta, modifiers);
            // Only a control that wants further wheel steps becomes the wheel control.
            if (control->wantsMouseWheel()) setWheelControl(control);
        }
    }
    if (!wheelGroupOpen) closeUndoGroup();
}

//--- drag and drop -----------------------------------------------------------------------------------

int32_t PX_ViewMan::handleDragOver(PX_Point windowPoint, int32_t keyState, int32_t type) {
    // The focus follows the control under the drag. The previous control is told the drag left it
    // only after the focus has moved.
    const PX_Point point = toEditorPoint(windowPoint);
    PX_STD::print("handle drag over type %d (%f;%f)", type, static_cast<double>(point.x),
                  static_cast<double>(point.y));
    // Type -1 says the drag left the editor: no control is under it any more.
    PX_ViewControl* control = type < 0 ? nullptr : controlUnder(point);
    PX_ViewControl* previous = focusControl;
    if (previous != control) {
        setFocusControl(control);
        if (previous) previous->dragLeave();
    }
    // The control's dragOver result is passed back, or 0 when no control is under the drag.
    return control ? control->dragOver(point, keyState, type) : 0;
}

void PX_ViewMan::handleDrop(PX_Point windowPoint, int32_t keyState, int32_t type, int32_t size,
                            const void* data) {
    // The control under the drop gets the data and then a dragLeave, which ends its drag state.
    const PX_Point point = toEditorPoint(windowPoint);
    if (PX_ViewControl* control = controlUnder(point)) {
        control->drop(point, keyState, type, size, data);
        control->dragLeave();
    }
}

//--- focus and selection -----------------------------------------------------------------------------

void PX_ViewMan::setFocusControl(PX_ViewControl* control) {
    // Open keyboard-move and wheel undo groups close on every focus change, even when there is no
    // root.
    if (keyboardMoveGroupOpen || wheelGroupOpen) closeUndoGroup();
    if (!rootControl) return;
    PX_ViewControl* previous = focusControl;
    focusControl = control;
    if (previous && previous->hasFocusMark()) previous->invalidate();
    if (!control) return;
    // Outside edit mode, and only with the KeyControl preference on, the new focus shows its
    // value.
    if ((control->getFlags() & PX_ControlFlag::kEditMode) == 0 && isKeyControl()) control->showFocusValue();
    control->showBoundsInfo();
}

// The list is rebuilt from scratch in tree order, starting at the design root when there is one.
void PX_ViewMan::rebuildSelection(PX_ViewControl* target, bool clearFirst) {
    selection = nullptr;
    if (PX_ViewControl* walkRoot = designRoot ? designRoot : rootControl)
        walkRoot->select(&selection, target, false, clearFirst);
}

void PX_ViewMan::selectControl(PX_ViewControl* control, bool select) {
    if (!control) {
        rebuildSelection(nullptr, true);
        return;
    }
    // Immutable, locked and kNoLockItem controls, and the design root, are never selected here.
    if (!control->isMutable()) {
        PX_STD::print("Can't select immutable control");
        return;
    }
    if ((control->getFlags() & (PX_ControlFlag::kLocked | PX_ControlFlag::kNoLockItem)) != 0 ||
        control == designRoot)
        return;
    control->setFlags(PX_ControlFlag::kSelected, select);
    control->invalidate();
    rebuildSelection(nullptr, false);
}

// Walks this control, its later siblings and all their subtrees, and appends each selected control
// at *listTail. Returns the new tail.
PX_ViewControl** PX_ViewControl::select(PX_ViewControl** listTail, PX_ViewControl* target,
                                        bool insideSelected, bool clearFirst) {
    constexpr uint32_t kBoth = PX_ControlFlag::kSelected | PX_ControlFlag::kInsideSelected;
    for (PX_ViewControl* c = this; c; c = asControl(c->next)) {
        // With clearFirst, both flags are dropped from every visited control before the target is
        // marked, so the target ends as the only selected one.
        if (clearFirst && (c->flags & kBoth) != 0) {
            c->invalidate();
            c->flags &= ~kBoth;
        }
        if (c == target) {
            c->flags |= PX_ControlFlag::kSelected;
            c->invalidate();
            c->updateInspector();
        }
        // Descendants of a selected control are marked inside-selected. For example, if A is
        // selected and its child B is selected too, B is marked and is not listed, so only A
        // moves.
        if (((c->flags & PX_ControlFlag::kInsideSelected) != 0) != insideSelected) {
            c->setFlags(PX_ControlFlag::kInsideSelected, insideSelected);
            c->invalidate();
        }
        // Every visited control's link is reset, so stale links cannot survive the rebuild.
        c->nextSelected = nullptr;
        if (c->isSelected() && !insideSelected) {
            *listTail = c;
            listTail = &c->nextSelected;
        }
        if (PX_ViewControl* child = asControl(c->firstChild))
            listTail = child->select(listTail, target, insideSelected || c->isSelected(), clearFirst);
    }
    return listTail;
}

// Drops every pointer the input code holds to an object that is going away. A gesture on that
// object ends with it.
void PX_ViewMan::forgetInputObject(const PX_Object* object) {
    const auto is = [object](const PX_ViewControl* control) {
        return control && static_cast<const PX_Object*>(control) == object;
    };
    if (is(focusControl)) {
        focusControl = nullptr;
        tracking = false;
    }
    if (is(focusAnchor)) {
        focusAnchor = nullptr;
        focusDirection = 0;
    }
    if (is(keyControl)) keyControl = nullptr;
    if (is(wheelControl)) {
        wheelControl = nullptr;
        wheelCountdown = 0;
    }
    // The list ends before the control (its own link may be gone already); the next selection
    // rebuilds it from the tree.
    for (PX_ViewControl** link = &selection; *link; link = &(*link)->nextSelected) {
        if (is(*link)) {
            *link = nullptr;
            break;
        }
    }
}

//--- keys --------------------------------------------------------------------------------------------

bool PX_ViewMan::sendKeyToKeyControl(int32_t key, int32_t modifiers) {
    return keyControl && keyControl->handleKey(key, modifiers);
}

bool PX_ViewMan::isKeyControl() {
    // Only the exact text "YES" turns key control on.
    const char* value = getPreference("AllViews", "KeyControl", 0);
    return value && std::strcmp(value, "YES") == 0;
}

void PX_ViewMan::setKeyControl(bool on) {
    setPreference("AllViews", "KeyControl", on ? "YES" : "NO", 0, 1, true);
}

bool PX_ViewMan::handleKeyEvent(int32_t key, int32_t modifiers) {
    if (!enterEvent("not taking Key Event", modifiers)) return false;
    const PX_FlagScope guard(inEvent, true, false);
    PX_STD::print("PX_ViewMan::handleKeyEvent");
    // While an excluded area is set, no key reaches the editor.
    if (excludedArea.w > 0.0f) return false; // the text entry's window takes the keys
    if (tracking) {
        PX_STD::print("no key events while mousing please!\n");
        return false;
    }
    // Alt+R redoes and Alt+U undoes, in either case and in both modes.
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        if (key == 'r' || key == 'R') {
            redo();
            return true;
        }
        if (key == 'u' || key == 'U') {
            undo();
            return true;
        }
    }
    if (isDesigner()) {
        const bool used = handleDesignKey(key, modifiers);
        // The 'f' key neither closes the undo group nor repaints.
        if (key != 'f') {
            // Arrow presses in a row are one "move" step; any other key ends it, so the next
            // moves (of this or another selection) record a step of their own.
            if (!(isArrow(key) && keyboardMoveGroupOpen)) closeUndoGroup();
            paint(nullptr);
        }
        return used;
    }
    // In run mode the focus control gets the key first. Arrows it ignores walk the focus, and
    // every other ignored key goes to the key control.
    if (!focusControl) return sendKeyToKeyControl(key, modifiers);
    if (focusControl->handleKey(key, modifiers)) return true;
    if (isArrow(key)) return walkFocus(key) || sendKeyToKeyControl(key, modifiers);
    // A non-arrow key resets the walk, so the next walk starts from the focus.
    focusAnchor = nullptr;
    focusDirection = 0;
    return sendKeyToKeyControl(key, modifiers);
}

// Requires a focus control. The anchor is kept across presses on the same axis, so the search band
// stays where the walk started instead of drifting with each hop.
bool PX_ViewMan::walkFocus(int32_t key) {
    const bool horizontal = key == kKeyLeft || key == kKeyRight;
    const bool sameAxis =
        focusDirection != 0 && (focusDirection == kKeyLeft || focusDirection == kKeyRight) == horizontal;
    if (!focusAnchor || !sameAxis) focusAnchor = focusControl;
    focusDirection = key;
    const PX_Rect focus = focusControl->getBounds();
    const PX_Rect anchor = focusAnchor->getBounds();
    PX_Rect area = anchor;
    if (horizontal) {
        // The area is a strip of kWalkReach beyond the focus edge. Across the walk, it is the
        // anchor's size plus a quarter on each side; for example an anchor at y 100 with height 40
        // gives y 90 to 150.
        area.x = key == kKeyLeft ? focus.x - kWalkReach : focus.x + focus.w;
        area.w = kWalkReach;
        area.y = anchor.y - anchor.h / 4.0f;
        area.h = anchor.h * 1.5f;
    } else {
        area.y = key == kKeyUp ? focus.y - kWalkReach : focus.y + focus.h;
        area.h = kWalkReach;
        area.x = anchor.x - anchor.w / 4.0f;
        area.w = anchor.w * 1.5f;
    }
    FocusSearch search{area, centreOf(focus), focusControl};
    search.visit(rootControl);
    if (!search.best) return false;
    // The topmost control at the winner's centre is focused when there is one, since hit testing
    // may find a child or an overlapping control there.
    PX_ViewControl* hit = controlUnder(centreOf(search.best->getBounds()));
    PX_ViewControl* next = hit ? hit : search.best;
    PX_STD::print("nearest is %s", next->getName());
    setFocusControl(next);
    if (const ParameterInfo* info = firstPortParameter(next)) {
        // Displays that follow the focus show the newly focused parameter.
        const float* value = next->getParameterValue(0);
        if (value && viewInterface)
            viewInterface->view_setParameter(static_cast<int32_t>(info->ParamID), value);
    }
    next->invalidate();
    return true;
}

PX_ViewControl* PX_ViewMan::findControlNamed(const char* controlName) {
    return rootControl ? dynamic_cast<PX_ViewControl*>(rootControl->findByName32(controlName)) : nullptr;
}

void PX_ViewMan::togglePanel(PX_ViewControl* panel) {
    // A visible panel is invalidated before it is hidden, so the area it covered is redrawn.
    if (panel->isVisible(false)) {
        panel->invalidate();
        panel->setVisible(false, -1, false);
        return;
    }
    if (panel != rootControl) panel->moveToBack(); // drawn last, on top of its siblings
    panel->setVisible(true, -1, false);
    // Every opened panel is raised to the panel z level.
    panel->setZLevel(kPanelZLevel);
    panel->invalidate();
}

// The panel is found by name; the messages are optional and printed only when given.
bool PX_ViewMan::togglePanelKey(const char* opening, const char* panelName, const char* missing) {
    if (opening) PX_STD::print("%s", opening);
    PX_ViewControl* panel = findControlNamed(panelName);
    if (!panel) {
        if (missing) PX_STD::print("%s", missing);
        return false;
    }
    togglePanel(panel);
    return true;
}

bool PX_ViewMan::handleDesignKey(int32_t key, int32_t modifiers) {
    switch (key) {
    // Backspace deletes the selection after closing any keyboard-move group, so the deletion is
    // not recorded inside that group.
    case kKeyBackspace:
        if (!selection) return false;
        if (keyboardMoveGroupOpen) closeUndoGroup();
        selection->deleteControl();
        selection = nullptr;
        return true;
    case kKeyTab: {
        // Tab works only with a single selection. It moves to the next visible sibling, wrapping
        // to the first, and returns true even when no other sibling is visible.
        if (!selection || selection->getNextSelected()) return false;
        PX_ViewControl* start = selection;
        PX_ViewControl* first = start;
        while (asControl(first->prev)) first = asControl(first->prev);
        PX_ViewControl* found = start;
        do {
            PX_ViewControl* after = asControl(found->next);
            found = after ? after : first;
        } while (found != start && !found->isVisible(false));
        if (found != start) {
            selectControl(start, false);
            selectControl(found, true);
            found->updateInspector();
        }
        return true;
    }
    case kKeyEscape:
        setEditMode(!isEditMode());
        return true;
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown: {
        if (!selection) return false;
        // Each press moves the selection one unit. Only the first press of a run opens the "move"
        // undo step.
        if (!keyboardMoveGroupOpen) selection->createUndo("move");
        const float dx = key == kKeyLeft ? -1.0f : key == kKeyRight ? 1.0f : 0.0f;
        const float dy = key == kKeyUp ? -1.0f : key == kKeyDown ? 1.0f : 0.0f;
        selection->moveBy(dx, dy, false, true);
        keyboardMoveGroupOpen = true;
        return true;
    }
    case 'C':
        return togglePanelKey("opening Colours Panel!", "*i*Colours", "no ColoursPane detected!\n");
    case 'L':
        return togglePanelKey("opening Composite Layer!", "*i*CompLayerPane", "no CompositeLab detected!\n");
    case 'c':
        return togglePanelKey("opening ColourLab!", "*i*GradientLab", "no colourlab detected!\n");
    case 'f':
        setFirstClick(!isFirstClickOn());
        return true;
    case 'g':
        if (!designRoot) return false;
        // The message codes sent to the design root are passed through unchanged.
        designRoot->receive(this, '7', 0, nullptr);
        return true;
    case 'h':
        setConstructionHistory(!isConstructionHistoryOn());
        return true;
    case 'i':
    case 'x': {
        PX_ViewControl* panel = findControlNamed(key == 'i' ? "*i*Inspector" : "*i*XFormTools");
        if (!panel) {
            if (key == 'x') PX_STD::print("no XForms tool available");
            return false;
        }
        // The inspector is raised to the panel z level even before being toggled.
        if (key == 'i' && panel->getZLevel() < kPanelZLevel) panel->setZLevel(kPanelZLevel);
        const bool opening = !panel->isVisible(false);
        togglePanel(panel);
        // Only opening a panel sends the follow-up message to the design root.
        if (opening && designRoot) designRoot->receive(this, '?', 0, nullptr);
        return true;
    }
    case 'l':
        return togglePanelKey("opening Layers!", "*i*CompLayerMan", "no CompositeLayers detected!\n");
    case 's':
        return togglePanelKey(nullptr, "editShapeLabPane", nullptr);
    case 't':
        return togglePanelKey("opening Tree View!", "*i*TreeViewPane", "no TreeViewPane detected!\n");
    default:
        // Other keys go to the focus control, if there is one.
        return focusControl && focusControl->handleKey(key, modifiers);
    }
}
