// The undo steps of the control base: a whole-state step, a parameter step, a bounds step and a
// delete step. Each is a PX_UndoObject of the view manager's undo history, which owns it; a step
// that changed nothing reports so at its end and is dropped. editor thread only.
#pragma once

#include "PX_View/PX_Rect.h"
#include "PlexarFrame/PX_UndoObject.h"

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

class PX_ViewControl_StateUndo : public PX_UndoObject {
public:
    PX_ViewControl_StateUndo(PX_ViewMan* viewManager, PX_ViewControl* control, const char* stepName)
        : PX_UndoObject(stepName), viewManager(viewManager), control(control) {}
    bool end() override { return !after.state.empty(); }

    PX_ViewMan* viewManager;
    PX_ViewControl* control;
    PX_StateSnapshot before;
    PX_StateSnapshot after;
};

class PX_ViewControl_ParameterUndo : public PX_UndoObject {
public:
    PX_ViewControl_ParameterUndo(PX_ViewMan* viewManager, const ParameterInfo* parameter,
                                 PX_ViewControl* control, const char* stepName)
        : PX_UndoObject(stepName), viewManager(viewManager), parameter(parameter), control(control) {}
    bool end() override { return valueAfter != valueBefore || bytesAfter != bytesBefore; }

    PX_ViewMan* viewManager;
    const ParameterInfo* parameter;
    PX_ViewControl* control;
    float valueBefore = 0.0f;
    float valueAfter = 0.0f;
    std::vector<uint8_t> bytesBefore;
    std::vector<uint8_t> bytesAfter;
};

class PX_ViewControl_BoundsUndo : public PX_UndoObject {
public:
    PX_ViewControl_BoundsUndo(PX_ViewControl* control, bool resize, const char* stepName)
        : PX_UndoObject(stepName), control(control), resize(resize) {}
    bool end() override {
        return boundsAfter.x != boundsBefore.x || boundsAfter.y != boundsBefore.y ||
               boundsAfter.w != boundsBefore.w || boundsAfter.h != boundsBefore.h;
    }

    PX_ViewControl* control;
    bool resize;
    PX_Rect boundsBefore;
    PX_Rect boundsAfter;
};

class PX_ViewControl_DeleteUndo : public PX_UndoObject {
public:
    PX_ViewControl_DeleteUndo(PX_ViewControl* control, PX_ViewControl* parent, PX_ViewControl* previous)
        : PX_UndoObject("delete"), control(control), parentControl(parent), previous(previous) {}
    bool end() override { return true; }

    PX_ViewControl* control;
    PX_ViewControl* parentControl;
    PX_ViewControl* previous;
};
