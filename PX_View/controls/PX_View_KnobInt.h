// PX_View_KnobInt ("Rotary Switch"): a stepped knob for an integer parameter. A vertical drag
// moves it by whole values (stepSize pixels a value, or stepSize pixels for the whole range), a
// right click lists the parameter's value texts (ranges below 40 values), the wheel steps it by
// one, a double click or a control-click sets the default. Its graphics show the value as a
// fraction of a part of their range (angleValue1 .. angleValueN percent). It shares the knob's
// graphic slots, blend modes and control-link answer.
//
// The value texts are rebuilt at every binding of port 0 and exist only for an integer parameter
// (a float parameter keeps none, never the texts of an earlier one); a step size below 1 from a
// skin is held at 1. editor thread only.
#pragma once

#include "PX_View/controls/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_KnobInt : public PX_ViewControl {
public:
    // Menu kind of the value items; the top bit of a parameter's flags marks no item and lets
    // every choice write.
    static constexpr int32_t kValueKind = 23;
    static constexpr uint32_t kAlwaysWriteFlag = 0x80000000u;
    // Ranges of this many values or more list no values.
    static constexpr int32_t kMaxListedRange = 40;

    PX_View_KnobInt(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the switch's own operations ---------------------------------------------------------------
    // The value list of the bound parameter into the open menu ("#hidden" entries left out, their
    // item numbers kept); answers the marked item, 0 when none.
    int32_t addValueItems();
    // The graphic value of the current value: angleValue1 .. angleValueN percent as 0..1.
    float graphicValue() const;

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0, for a parameter it takes: range and texts of an integer parameter (the texts go at
    // every binding). Then the base.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0 only: the parameter's value rounded (without a parameter the value handed in).
    void setParameterValue(int32_t port, const float* value) override;
    // The base, then status record 0: the parameter's long name and the value's text.
    void changeValue(int32_t port, const float* value) override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    // A label child takes the current value's text once, when it is added, and keeps it.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    bool isRound() const override { return true; }
    bool isMidiLearnable() override { return true; }

    //--- fields --------------------------------------------------------------------------------------
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t defaultValue = 50;
    int32_t value = 0;
    PX_ValueTextTable valueTexts;
    PX_Point pressPoint;
    PX_Point lastPoint;
    int32_t dragStartValue = 0;
    int32_t foreGroundBlend = 0;
    int32_t pointerBlend = 0;
    int32_t constSteps = 1;
    int32_t stepSize = 40;
    float angleValue1 = 0.0f;
    float angleValueN = 100.0f;

private:
    // The value a drag from the press to the point gives, held in the range.
    float dragValue(PX_Point point) const;
    float clampToRange(float v) const;
    // The text of the current value: its list entry, else "%d".
    void valueText(char* out, int32_t capacity) const;
};
