/*
 * Implements the four undo steps and the calls that push them. Each step records its "before"
 * state in its constructor. Its end reads the "after" state and returns whether anything changed.
 * Undo and redo write one of the two states back through the same private helper. The bridge is
 * reached through the view manager each time it is needed, so a step made without a manager
 * records nothing and restores nothing. createUndo walks a control, its children, its later
 * siblings and its selection chain, and pushes one step per control onto the manager's history.
 */
#include "PX_View/core/PX_ViewControl_Undo.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// Every step reaches the plug-in through here, so a missing manager turns take, read, write and
// restore into no-ops.
PX_View_Interface* bridgeOf(PX_ViewMan* viewManager) {
    return viewManager ? viewManager->getViewInterface() : nullptr;
}

// The disposed flag on the control and its whole subtree.
void markDisposed(PX_ViewControl* control, bool on) {
    // Sets the node before its children, then recurses into each child along its next links, so
    // the whole subtree carries the same flag.
    control->setDisposed(on);
    for (PX_ViewControl* child = asControl(control->firstChild); child; child = asControl(child->next))
        markDisposed(child, on);
}

// The node when it is one of the list that starts at first; none otherwise. The node is only
// compared: it may be gone.
PX_Tree* findInList(PX_Tree* first, const PX_Tree* node) {
    // A null node ends the loop at once and returns none. An existing node is matched by address
    // only, never dereferenced.
    for (PX_Tree* n = first; n && node; n = n->next)
        if (n == node) return n;
    return nullptr;
}

} // namespace

//--- state -----------------------------------------------------------------------------------------

PX_ViewControl_StateUndo::PX_ViewControl_StateUndo(PX_ViewMan* viewManager, PX_ViewControl* control,
                                                   const char* stepName)
    : PX_UndoObject(stepName), viewManager(viewManager), control(control) {
    PX_STD::print("PX_ViewControl_StateUndo");
    if (!viewManager) {
        PX_STD::print(" ViewMan == NULL");
        return;
    }
    // Without a manager the constructor returned above, so before stays empty and undo later loads
    // nothing.
    take(before);
}

void PX_ViewControl_StateUndo::take(PX_StateSnapshot& snapshot) {
    PX_View_Interface* bridge = bridgeOf(viewManager);
    if (!bridge) return;
    const std::vector<char> state = bridge->getStateInfo(nullptr);
    // The bridge's char buffer is copied byte for byte into the snapshot's own storage.
    snapshot.state.assign(state.begin(), state.end());
    const char* presetName = bridge->getCurrentPresetName(nullptr);
    const char* presetSuffix = bridge->getCurrentPresetSuffix(nullptr);
    // A null name becomes an empty string, so restore can always pass c_str() to setCurrentPreset.
    snapshot.presetName = presetName ? presetName : "";
    snapshot.presetSuffix = presetSuffix ? presetSuffix : "";
}

void PX_ViewControl_StateUndo::restore(const PX_StateSnapshot& snapshot) {
    PX_View_Interface* bridge = bridgeOf(viewManager);
    // An empty state means the snapshot was never taken. Neither the state nor the preset name is
    // written then.
    if (!bridge || snapshot.state.empty()) return;
    bridge->setStateInfo(reinterpret_cast<const char*>(snapshot.state.data()),
                         static_cast<int32_t>(snapshot.state.size()), nullptr, nullptr);
    bridge->setCurrentPreset(snapshot.presetName.c_str(), snapshot.presetSuffix.c_str(), nullptr);
    // Asked for after both the state and the preset are set, so the refresh shows the loaded
    // values.
    viewManager->requestRefresh();
}

bool PX_ViewControl_StateUndo::end() {
    PX_STD::print("PX_ViewControl_StateUndo::end()");
    take(after);
    // For example, a manager whose bridge is gone yields an empty after, so end returns false and
    // the step is dropped.
    return !after.state.empty();
}

void PX_ViewControl_StateUndo::undo() {
    restore(before);
}

void PX_ViewControl_StateUndo::redo() {
    restore(after);
}

//--- parameter -------------------------------------------------------------------------------------

PX_ViewControl_ParameterUndo::PX_ViewControl_ParameterUndo(PX_ViewMan* viewManager,
                                                           const ParameterInfo* parameter,
                                                           PX_ViewControl* control, const char* stepName)
    : PX_UndoObject(stepName), viewManager(viewManager), parameter(parameter), control(control) {
    // When the value address cannot be found, valueBefore stays 0.0f and bytesBefore stays empty.
    read(valueBefore, bytesBefore);
}

bool PX_ViewControl_ParameterUndo::isBlock() const {
    return parameter && parameter->getKind() == k_complex;
}

void PX_ViewControl_ParameterUndo::read(float& value, std::vector<uint8_t>& bytes) {
    PX_View_Interface* bridge = bridgeOf(viewManager);
    const float* current =
        bridge && parameter ? bridge->getParameterValueAddress(parameter->ParamID) : nullptr;
    if (!current) return;
    if (!isBlock()) {
        value = *current;
        return;
    }
    // A complex parameter's data is maxValue bytes long.
    const float size = parameter->maxValue;
    // The negated comparison also rejects NaN, and isfinite rejects infinity. On rejection bytes
    // are left as they were. A maxValue of 16.7 copies 16 bytes, since the cast truncates.
    if (!(size >= 1.0f) || !std::isfinite(size)) return;
    const auto* data = reinterpret_cast<const uint8_t*>(current);
    bytes.assign(data, data + static_cast<std::size_t>(size));
}

void PX_ViewControl_ParameterUndo::write(const float& value, const std::vector<uint8_t>& bytes) {
    PX_View_Interface* bridge = bridgeOf(viewManager);
    if (!bridge || !parameter) return;
    if (!isBlock()) {
        bridge->view_setParameter(parameter->ParamID, &value);
    } else {
        // Empty bytes mean read found no block. Nothing is written rather than passing a
        // zero-length block.
        if (bytes.empty()) return;
        bridge->view_setParameter(parameter->ParamID, reinterpret_cast<const float*>(bytes.data()));
    }
    PX_ViewControl* parentControl = control ? asControl(control->parent) : nullptr;
    // Only a control that has a parent and reports itself hidden sends kShowYourself to that
    // parent.
    if (parentControl && !control->isVisible(false))
        parentControl->receive(control, PX_ViewMsg::kShowYourself, 0, nullptr);
}

bool PX_ViewControl_ParameterUndo::end() {
    read(valueAfter, bytesAfter);
    // Vector comparison checks size and content, so two empty blocks count as unchanged.
    if (isBlock()) return bytesAfter != bytesBefore;
    // Compared bit for bit: a value that is not a number is a change only when its bits differ.
    return std::memcmp(&valueAfter, &valueBefore, sizeof valueAfter) != 0;
}

void PX_ViewControl_ParameterUndo::undo() {
    write(valueBefore, bytesBefore);
}

void PX_ViewControl_ParameterUndo::redo() {
    write(valueAfter, bytesAfter);
}

//--- bounds ----------------------------------------------------------------------------------------

PX_ViewControl_BoundsUndo::PX_ViewControl_BoundsUndo(PX_ViewControl* control, bool resize,
                                                     const char* stepName)
    : PX_UndoObject(stepName), control(control), resize(resize) {
    // Both rectangles start equal, so end on a control that never moved returns false. A null
    // control leaves both at their defaults.
    if (control) boundsBefore = boundsAfter = control->getBounds();
}

bool PX_ViewControl_BoundsUndo::end() {
    if (!control) return false;
    boundsAfter = control->getBounds();
    // Compared exactly, field by field, with no tolerance.
    return boundsAfter.x != boundsBefore.x || boundsAfter.y != boundsBefore.y ||
           boundsAfter.w != boundsBefore.w || boundsAfter.h != boundsBefore.h;
}

void PX_ViewControl_BoundsUndo::restore(const PX_Rect& target) {
    if (!control) return;
    const PX_Rect now = control->getBounds();
    if (!resize) {
        // Moves by the difference. For example, x 100 back to a target x of 80 gives moveBy(-20,
        // …).
        control->moveBy(target.x - now.x, target.y - now.y, false, false);
        return;
    }
    // Each side's amount is the distance between the current and target edge. For example, now
    // {10,10,50,50} and target {0,10,60,50} give inset(10, 0, 0, 0, false).
    control->inset(now.x - target.x, now.y - target.y, (target.x + target.w) - (now.x + now.w),
                   (target.y + target.h) - (now.y + now.h), false);
    // inset keeps a side of at least kMinInsetSide (a mouse edit's limit); the recorded rectangle
    // is one the control had (a transform scales a side below it), so it comes back exactly.
    if (control->bounds.w != target.w || control->bounds.h != target.h) {
        // The recorded size is forced when inset stopped short. The layout then follows it, and
        // the control is redrawn.
        control->bounds.w = target.w;
        control->bounds.h = target.h;
        control->layout();
        control->invalidate();
    }
}

void PX_ViewControl_BoundsUndo::undo() {
    restore(boundsBefore);
}

void PX_ViewControl_BoundsUndo::redo() {
    restore(boundsAfter);
}

//--- delete ----------------------------------------------------------------------------------------

PX_ViewControl_DeleteUndo::PX_ViewControl_DeleteUndo(PX_ViewControl* control, PX_ViewControl* parent,
                                                     PX_ViewControl* previous, const char* stepName)
    : PX_UndoObject(stepName), control(control), parentControl(parent), previous(previous) {
    // Walks prev from the control outward, so earlier[0] is the nearest earlier sibling.
    for (PX_Tree* n = control ? control->prev : nullptr; n; n = n->prev) earlier.push_back(n);
}

PX_ViewControl_DeleteUndo::~PX_ViewControl_DeleteUndo() {
    // Out of the tree, the control belongs to this step alone.
    if (removed) delete control;
}

bool PX_ViewControl_DeleteUndo::takeOut() {
    // A second takeOut while the control is out returns false and changes nothing.
    if (!control || removed) return false;
    if (control->parent != parentControl || (!parentControl && !control->prev)) {
        PX_STD::print("PX_ViewControl_DeleteUndo: %s is not where it was deleted", control->getName());
        return false;
    }
    control->invalidate();
    // Order: invalidate while still linked, unlink, then mark the subtree disposed and set removed
    // before the parent redraw and the timer chain update.
    control->unlink();
    markDisposed(control, true);
    removed = true;
    if (parentControl) parentControl->invalidate();
    if (PX_ViewMan* viewManager = control->getViewMan()) viewManager->requestTimerChainUpdate();
    return true;
}

void PX_ViewControl_DeleteUndo::putBack() {
    if (!control || !removed) return;
    PX_ViewMan* viewManager = control->getViewMan();
    // The list the control came from: the parent's children, or the top-level controls (the root
    // first, which never leaves).
    PX_Tree* first = parentControl ? parentControl->firstChild
                     : viewManager ? viewManager->getRootControl()
                                   : nullptr;
    // After the previous sibling; when that is out as well (several controls deleted in one group),
    // after the nearest earlier sibling that is there.
    PX_Tree* after = findInList(first, previous);
    // Tried nearest first, so the control lands right after the closest earlier sibling still
    // present.
    for (std::size_t i = 0; !after && i < earlier.size(); ++i) after = findInList(first, earlier[i]);
    if (after) {
        control->insertAfter(after);
    } else if (first && parentControl) {
        // No earlier sibling is left, but the parent has children, so the control goes first.
        control->insertBefore(first);
    } else if (parentControl) {
        parentControl->addChild(control);
    } else {
        // No parent and no anchor: the control stays out, removed stays true, and the step keeps
        // owning it.
        PX_STD::print("PX_ViewControl_DeleteUndo: no place for %s", control->getName());
        return;
    }
    // Cleared only after a successful insert, so the destructor never deletes a control that is
    // back in the tree.
    removed = false;
    markDisposed(control, false);
    control->invalidate();
    if (viewManager) viewManager->requestTimerChainUpdate();
}

bool PX_ViewControl_DeleteUndo::end() {
    // A false result leaves removed false, so the dropped step does not delete the control.
    return takeOut();
}

void PX_ViewControl_DeleteUndo::undo() {
    putBack();
}

void PX_ViewControl_DeleteUndo::redo() {
    takeOut();
}

//--- pushing the steps -------------------------------------------------------------------------------

void PX_ViewControl::createUndo(const char* stepName, int32_t kind, bool withChildren, bool withSiblings) {
    if (viewMan) {
        // Kind 0 pushes a resize step, kind 1 a move step and kind 4 a delete step. Any other kind
        // pushes nothing here, but the walk below still runs.
        if (kind == 0 || kind == 1)
            viewMan->addUndo(new PX_ViewControl_BoundsUndo(this, kind == 0, stepName));
        else if (kind == 4)
            viewMan->addUndo(
                new PX_ViewControl_DeleteUndo(this, asControl(parent), asControl(prev), stepName));
    }
    // Children are always visited with their own children and siblings, so the whole subtree is
    // covered.
    if (PX_ViewControl* child = withChildren ? asControl(firstChild) : nullptr)
        child->createUndo(stepName, kind, true, true);
    // Siblings keep the caller's withChildren and keep walking along next.
    if (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr)
        sibling->createUndo(stepName, kind, withChildren, true);
    // The rest of the selection, each with its children when asked (a scaled selection changes
    // every rectangle of the selected subtrees).
    if (nextSelected && nextSelected != this) nextSelected->createUndo(stepName, kind, withChildren, false);
}

void PX_ViewControl::deleteControl() {
    // Only this control and its selection chain get delete steps. Each control leaves the tree
    // when its step's end runs, not here.
    createUndo("delete control", 4, false, false);
}
