/*
 * Runs an undo history held as a tree: a step's firstChild starts the chain of its child steps,
 * and next leads to the later step. Each walker handles the step, then walks its first child with
 * onlyThis false, which covers that child's later siblings too, so onlyThis stops only the step's
 * own next. The finders scan the next chain by the done flag that undoAll and redoAll set.
 */
#include "PlexarFrame/runtime/PX_UndoObject.h"

namespace {

// Undo histories hold only undo steps; any other node ends the walk of its branch.
PX_UndoObject* asStep(PX_Tree* node) {
    return dynamic_cast<PX_UndoObject*>(node);
}

} // namespace

PX_UndoObject::PX_UndoObject(const char* stepName) : PX_GuiObject(nullptr) {
    typeMask = kTypeGuiObject | kTypeStateFlagA;
    setName(stepName);
}

void PX_UndoObject::beginAll(bool onlyThis) {
    begin();
    if (PX_UndoObject* child = asStep(firstChild)) child->beginAll(false);
    if (onlyThis) return;
    if (PX_UndoObject* following = asStep(next)) following->beginAll(false);
}

bool PX_UndoObject::endAll(bool onlyThis) {
    bool valid = end();
    // The recursive call sits left of ||, so every end in the walk still runs once valid is true;
    // with valid first, short-circuiting would skip the rest.
    if (PX_UndoObject* child = asStep(firstChild)) valid = child->endAll(false) || valid;
    if (onlyThis) return valid;
    if (PX_UndoObject* following = asStep(next)) valid = following->endAll(false) || valid;
    return valid;
}

void PX_UndoObject::undoAll(bool onlyThis) {
    undo();
    if (PX_UndoObject* child = asStep(firstChild)) child->undoAll(false);
    if (!onlyThis) {
        if (PX_UndoObject* following = asStep(next)) following->undoAll(false);
    }
    // The flag is cleared after the walk; the children and later steps clear their own flags in
    // their own calls.
    done = 0;
}

void PX_UndoObject::redoAll(bool onlyThis) {
    redo();
    if (PX_UndoObject* child = asStep(firstChild)) child->redoAll(false);
    if (!onlyThis) {
        if (PX_UndoObject* following = asStep(next)) following->redoAll(false);
    }
    done = 1;
}

PX_UndoObject* PX_UndoObject::findLastDone() {
    if (!done) return nullptr;
    PX_UndoObject* last = this;
    // The run stops at the first step not done, or at a node that is not a step; for flags 1, 1,
    // 0, 1 it returns the second step.
    for (PX_UndoObject* step = asStep(next); step && step->done; step = asStep(step->next)) last = step;
    return last;
}

PX_UndoObject* PX_UndoObject::findFirstNotDone() {
    for (PX_UndoObject* step = this; step; step = asStep(step->next)) {
        // For flags 1, 1, 0, 1 this returns the third step.
        if (!step->done) return step;
    }
    return nullptr;
}
