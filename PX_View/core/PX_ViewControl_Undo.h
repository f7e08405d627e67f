// The undo steps of the control base: a whole-state step, a parameter step, a bounds step and a
// delete step. Each is a PX_UndoObject of the view manager's undo history, which owns it: the
// constructor records the state before, end (when the group closes) the state after and answers
// whether anything changed, so that a step that changed nothing is dropped; undo and redo put the
// state before and after back exactly. editor thread only.
#pragma once

#include "PX_View/render/PX_Rect.h"
#include "PlexarFrame/runtime/PX_UndoObject.h"

#include <cstdint>
#include <string>
#include <vector>

class PX_ViewMan;
class PX_ViewControl;
struct ParameterInfo;

// The plug-in state as the bridge gives it, with the preset name and suffix shown with it.
struct PX_StateSnapshot {
    std::vector<uint8_t> state;
    std::string presetName;
    std::string presetSuffix;
};

// The whole plug-in state around a change that alters many parameters (a preset step, a
// parameter with flag 0x40000000). Valid when the state after could be taken.
class PX_ViewControl_StateUndo : public PX_UndoObject {
public:
    // Takes the snapshot before; without a view manager (logged) it holds none and does nothing.
    PX_ViewControl_StateUndo(PX_ViewMan* viewManager, PX_ViewControl* control, const char* stepName);
    bool end() override;
    // Loads the state before (after) into the plug-in, shows its preset name and asks for a
    // refresh of every control. An empty snapshot loads nothing.
    void undo() override;
    void redo() override;

    PX_ViewMan* viewManager;
    PX_ViewControl* control;
    PX_StateSnapshot before;
    PX_StateSnapshot after;

private:
    void take(PX_StateSnapshot& snapshot);
    void restore(const PX_StateSnapshot& snapshot);
};

// One parameter's value around a gesture ("Change Parameter", "Wheel Parameter"): the value of an
// integer, float or list parameter, the data block of a complex one (maxValue bytes). Valid when
// the value changed.
class PX_ViewControl_ParameterUndo : public PX_UndoObject {
public:
    PX_ViewControl_ParameterUndo(PX_ViewMan* viewManager, const ParameterInfo* parameter,
                                 PX_ViewControl* control, const char* stepName);
    bool end() override;
    // Writes the value before (after) through the bridge; a hidden control then asks its parent to
    // show it (message 87), so that the change can be seen.
    void undo() override;
    void redo() override;

    PX_ViewMan* viewManager;
    const ParameterInfo* parameter;
    PX_ViewControl* control;
    float valueBefore = 0.0f;
    float valueAfter = 0.0f;
    std::vector<uint8_t> bytesBefore;
    std::vector<uint8_t> bytesAfter;

private:
    bool isBlock() const;
    // The parameter's current value into the float or the bytes.
    void read(float& value, std::vector<uint8_t>& bytes);
    void write(const float& value, const std::vector<uint8_t>& bytes);
};

// A control's rectangle around a design-mode move ("move") or resize ("resize", "size to fit").
// Valid when the rectangle changed.
class PX_ViewControl_BoundsUndo : public PX_UndoObject {
public:
    // Records the control's rectangle as the one before.
    PX_ViewControl_BoundsUndo(PX_ViewControl* control, bool resize, const char* stepName);
    bool end() override;
    // A move goes back by the difference (children with it); a resize insets the control until
    // the rectangle before (after) returns.
    void undo() override;
    void redo() override;

    PX_ViewControl* control;
    bool resize;
    PX_Rect boundsBefore;
    PX_Rect boundsAfter;

private:
    void restore(const PX_Rect& target);
};

// A control taken out of the tree ("delete control"). end and redo take it out of its parent (it
// stays alive, marked disposed with its subtree); undo puts it back after the same previous
// sibling (or the nearest earlier one still there, when several controls of one group went), or
// first, or as the only child. The step owns the control while it is out: destroying
// the step then destroys the control. Always valid once the control could be taken out.
class PX_ViewControl_DeleteUndo : public PX_UndoObject {
public:
    PX_ViewControl_DeleteUndo(PX_ViewControl* control, PX_ViewControl* parent, PX_ViewControl* previous,
                              const char* stepName = "delete control");
    ~PX_ViewControl_DeleteUndo() override;
    bool end() override;
    void undo() override;
    void redo() override;

    PX_ViewControl* control;
    PX_ViewControl* parentControl;
    PX_ViewControl* previous;

private:
    // Takes the control out; false (logged) for a control that has no parent and no previous
    // sibling (the root) or that is not where the step found it.
    bool takeOut();
    void putBack();
    // Whether the control is out of the tree by this step.
    bool removed = false;
    // The control's earlier siblings when the step was made, nearest first (compared, never
    // followed: one of them may be gone by now).
    std::vector<const PX_Tree*> earlier;
};
