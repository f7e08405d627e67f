// The view manager's undo history and its 25 ms tick.
//
// The history is a sibling chain of closed groups, oldest first (each group is the first step of
// one action, its further steps its children). The open group is never linked into the history:
// it joins the chain only when it closes with a change, so deleting a group that reports none
// never leaves the history on a freed step.
#include "PX_View/core/PX_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_UndoObject.h"

#include <cstring>

namespace {

PX_UndoObject* nextGroup(const PX_UndoObject* group) {
    return dynamic_cast<PX_UndoObject*>(group->next);
}

} // namespace

//--- grouping ------------------------------------------------------------------------------------

void PX_ViewMan::addUndo(PX_UndoObject* step) {
    if (!step) return;
    if (undoWalkRunning) {
        // A step recorded by an undo or redo in progress would change the history being walked.
        PX_STD::print("PX_ViewMan::addUndo: %s during undo, not kept\n", step->getName());
        delete step;
        return;
    }
    if (openUndoGroup)
        openUndoGroup->addChild(step);
    else
        openUndoGroup = step;
    step->beginAll(true);
}

void PX_ViewMan::closeUndoGroup() {
    keyboardMoveGroupOpen = false;
    wheelGroupOpen = false;
    if (!openUndoGroup) return;
    // The group leaves the open slot first: a step that reaches back while it ends opens a group
    // of its own.
    PX_UndoObject* group = openUndoGroup;
    openUndoGroup = nullptr;
    if (group->endAll(true)) {
        fileUndoGroup(group);
    } else {
        PX_STD::print("undoObject %s reports invalid!\n", group->getName());
        delete group;
    }
    updateUndoButtons();
}

void PX_ViewMan::fileUndoGroup(PX_UndoObject* group) {
    if (undoHistory) {
        // The redo tail goes: the history ends at its last done group.
        PX_UndoObject* lastDone = undoHistory->findLastDone();
        PX_Tree* tail = lastDone ? lastDone->next : undoHistory;
        if (tail == undoHistory) undoHistory = nullptr;
        if (tail) {
            if (tail->prev) tail->prev->next = nullptr;
            tail->prev = nullptr;
            delete tail; // with its later siblings
        }
    }
    if (undoHistory)
        undoHistory->appendSibling(group);
    else
        undoHistory = group;
    for (int32_t count = getUndoGroupCount(); count > kMaxUndoGroups; --count) {
        PX_UndoObject* oldest = undoHistory;
        undoHistory = nextGroup(oldest);
        oldest->unlink();
        delete oldest;
    }
}

int32_t PX_ViewMan::getUndoGroupCount() const {
    int32_t count = 0;
    for (const PX_Tree* group = undoHistory; group; group = group->next) ++count;
    return count;
}

//--- undo and redo -------------------------------------------------------------------------------

void PX_ViewMan::undo() {
    PX_STD::print("undo!\n");
    if (keyboardMoveGroupOpen) closeUndoGroup();
    if (PX_UndoObject* group = undoHistory ? undoHistory->findLastDone() : nullptr)
        walkUndoGroup(group, true);
}

void PX_ViewMan::redo() {
    PX_STD::print("redo!\n");
    if (PX_UndoObject* group = undoHistory ? undoHistory->findFirstNotDone() : nullptr)
        walkUndoGroup(group, false);
}

void PX_ViewMan::walkUndoGroup(PX_UndoObject* group, bool undoIt) {
    {
        PX_FlagScope walking(undoWalkRunning, true);
        // Clones do not follow their masters while a whole action is taken back or done again.
        PX_FlagScope history(constructionHistory, group->firstChild ? false : constructionHistory);
        if (undoIt)
            group->undoAll(true);
        else
            group->redoAll(true);
    }
    paint(nullptr);
    updateUndoButtons();
}

void PX_ViewMan::flushUndoHistory() {
    PX_STD::print("flushing Undo History");
    delete openUndoGroup;
    openUndoGroup = nullptr;
    delete undoHistory;
    undoHistory = nullptr;
    updateUndoButtons();
}

void PX_ViewMan::updateUndoButtons() {
    if (!rootControl) return;
    showUndoButton("UndoButton", "UndoHighlight", undoHistory && undoHistory->findLastDone());
    showUndoButton("RedoButton", "RedoHighlight", undoHistory && undoHistory->findFirstNotDone());
}

void PX_ViewMan::showUndoButton(const char* buttonName, const char* highlightName, bool available) {
    auto* button = dynamic_cast<PX_ViewControl*>(rootControl->findByName(buttonName));
    if (!button) return;
    button->setGraphic(available ? findGraphic(highlightName) : nullptr, 0);
    button->invalidate();
}

//--- the tick ------------------------------------------------------------------------------------

void PX_ViewMan::idle() {
    if (absolutelyNoDrawing) {
        PX_STD::print("absolutelyNoDrawing");
        return;
    }
    if (inTick) return;
    // Everything below may reach back into the view manager (a dialog opened from a timer
    // action, a message delivered by the poll): a tick never starts inside another.
    PX_FlagScope ticking(inTick, true);

    if (refreshRequested) {
        refreshRequested = false;
        if (viewInterface) viewInterface->updateAllControls();
    }
    if (presetStepCount > 0) {
        --presetStepCount;
        if (viewInterface) viewInterface->goNextPreset(nullptr);
    } else if (presetStepCount < 0) {
        ++presetStepCount;
        if (viewInterface) viewInterface->goPreviousPreset(nullptr);
    }
    if (viewInterface) viewInterface->pollInterComMessages();
    runMessageBoxes();
    deliverComplexUpdate();
    if (pendingTheme >= 0) {
        const int32_t theme = pendingTheme;
        pendingTheme = -1;
        loadTheme(theme);
    }
    if (pageUpdatePending) {
        const bool force = pageUpdateForced;
        pageUpdatePending = pageUpdateForced = false;
        if (viewInterface) viewInterface->updateModulesUsed(force);
    }
    if (wheelControl && --wheelCountdown < 1) {
        PX_ViewControl* control = wheelControl;
        wheelControl = nullptr;
        control->endWheelEdit();
    }
    if (timerChainDirty) updateTimerChain();
    if (timerChain) PX_ViewControl::runTimerChain(timerChain);
    runLoaderStep();
    paint(nullptr);
    // Once the editor has settled, the scale is applied again, which sizes the host window.
    if (startupCountdown > 0 && --startupCountdown == 0) setScale(scale);
}

void PX_ViewMan::runMessageBoxes() {
    if (currentMessageBox && currentMessageBox->isClosed()) {
        delete currentMessageBox;
        currentMessageBox = nullptr;
    }
    if (currentMessageBox || pendingMessageBoxes.empty()) return;
    currentMessageBox = pendingMessageBoxes.front();
    pendingMessageBoxes.pop_front();
    // A box that could not build itself is dropped unseen.
    if (!currentMessageBox->init(this) || currentMessageBox->isClosed()) {
        delete currentMessageBox;
        currentMessageBox = nullptr;
        return;
    }
    currentMessageBox->show(this);
}

void PX_ViewMan::deliverComplexUpdate() {
    if (complexUpdateParameter <= 0 || !viewInterface) return;
    int32_t index = 0;
    if (const float* data = viewInterface->getParameterValueAddress(complexUpdateParameter))
        std::memcpy(&index, data, sizeof index);
    if (index <= 0) return;
    if (index >= viewInterface->getNumParameters()) {
        PX_STD::print("PX_ViewMan: updCplx names no parameter (%d)\n", index);
        return;
    }
    viewInterface->extern_setParameter(index, viewInterface->getParameterValueAddress(index), false);
}
