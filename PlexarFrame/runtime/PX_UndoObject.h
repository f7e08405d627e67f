// PX_UndoObject: one step of an editor's undo history.
// The history is a sibling chain of groups, oldest first; a group's further steps are its
// children. The done flag is set while the step's change is in effect. The walkers below visit a
// step before its children and its children before later steps; with onlyThis set a walk stays
// within the step and its children. Subclasses override begin, end, undo and redo. editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_GuiObject.h"

class PX_UndoObject : public PX_GuiObject {
public:
    // No view manager, serial 0; the name is the step's name (for example "Change Parameter").
    explicit PX_UndoObject(const char* stepName);

    virtual void begin() {}
    // Whether the step changed anything; a step that does not override it never counts as valid.
    virtual bool end() { return false; }
    virtual void undo() {}
    virtual void redo() {}

    void beginAll(bool onlyThis);
    // Calls every end; true when any of them returned true.
    bool endAll(bool onlyThis);
    // undo (redo) on the step, its children and, without onlyThis, the later steps; clears (sets)
    // the done flag of every step visited.
    void undoAll(bool onlyThis);
    void redoAll(bool onlyThis);

    // On the first step of a history: the last step of the leading run of done steps, null when
    // the first step is not done.
    PX_UndoObject* findLastDone();
    // On the first step of a history: the first step that is not done, null when all are done.
    PX_UndoObject* findFirstNotDone();

    bool isDone() const { return done != 0; }

    uint8_t done = 1; // 1 while the change is in effect, 0 once undone
};
