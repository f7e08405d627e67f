// PX_View_MultiKnob ("MultiKnob"): three knobs in one control. A press in the middle drags the
// main value ("Value"), in the left quarter the first auxiliary value ("Aux1"), in the right
// quarter the second ("Aux2"); each has a list parameter ("Menu", "Menu1", "Menu2") whose texts of
// the auxiliary lists are drawn under the knob, and whose list opens from a right click or from the
// strip of the bottom 12 pixels (split in halves there). The auxiliary values are drawn as arcs in
// the colours "positive" and "negative" on either side of the knob.
//
// The type is not in the built-in table and the view manager does not register it: a skin makes
// one only once a product has called registerType (from the registrar's initialisation callback,
// say); until then a CONTROL record of type "MultiKnob" makes nothing. editor thread only.
#pragma once

#include "PX_View/core/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_ControlsRegistrar;

class PX_View_MultiKnob : public PX_ViewControl {
public:
    static constexpr int32_t kNumPorts = 6;
    enum Port : int32_t { kValue = 0, kMenu = 1, kAux1 = 2, kMenu1 = 3, kAux2 = 4, kMenu2 = 5 };
    enum Colour : int32_t { kPositive = 0, kNegative = 1, kLabel = 2 };
    enum Item : int32_t { kTouchSelect = 1, kMidiLearn = 200, kMidiUnLearn = 201 };
    static constexpr int32_t kItemKind = 5;
    // The height of the strip at the bottom that opens the auxiliary lists.
    static constexpr float kStripHeight = 12.0f;

    // The type's prototype; not a row of the built-in table.
    static const PX_ControlPrototype kPrototype;
    // Registers "MultiKnob" with the registrar, so that skins and the type menus can make one; a
    // registrar that has it already is left as it is (no warning). Nothing without a registrar.
    static void registerType(PX_View_ControlsRegistrar* registrar);

    PX_View_MultiKnob(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The arc of an auxiliary value (port 2 or 4), in degrees clockwise of straight up as the
    // context draws arcs: Aux1 on the upper left, Aux2 on the upper right, each growing from its
    // side's middle by 90 degrees for a full value. False when no arc is drawn (a value of 0, or a
    // range end of 0 that it is measured against); negative tells the colour.
    bool auxArc(int32_t port, float* from, float* to, bool* negative) const;

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override { return &kPrototype; }
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------------
    float minimum[kNumPorts] = {-100, 0, -100, 0, -100, 0};
    float maximum[kNumPorts] = {100, 0, 100, 0, 100, 0};
    float defaults[kNumPorts] = {};
    float values[kNumPorts] = {};
    // The texts of the list ports 1, 3 and 5.
    PX_ValueTextTable texts[3];
    float dragStartValue = 0.0f;
    PX_Point pressPoint;
    PX_Point lastPoint;
    float travelFactor = 1.0f;
    int32_t fineMode = 0;
    int32_t activePort = kValue;
    bool menuActive = true;
    bool touchSelect = true;
    int32_t textAlignment = 1;
    int32_t textVAlignment = 1;
    float textSize = 9.0f;
    float textVOffset = -2.0f;

private:
    // The texts of a list port; none for another port.
    PX_ValueTextTable* textsOf(int32_t port);
    const PX_ValueTextTable* textsOf(int32_t port) const;
    void send(int32_t port, float v);
    // The list menu of the active knob (with "MidiLearn"), or the learn menu alone.
    void openMenu(PX_Point point, bool withList);
};
