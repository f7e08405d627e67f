// PX_View_Button ("Button On-Off"): a switch of the skin. It toggles the integer parameter of its
// port 0 between the parameter's minimum and its "on" value, or acts as a push button that holds
// the on value for at least three ticks, and can run a view-manager command (ActionID) on each
// press: the confirm button of the modal message boxes sends 'mmCC' that way. It draws its
// graphics, background, border and the on or off text.
//
// Client panes, master buttons (radio groups), the value texts of the status line, the edit menu
// and the link menu of '_web' are not built yet. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_Button : public PX_ViewControl {
public:
    static constexpr int32_t kTextSize = 128;
    static constexpr int32_t kPushTicks = 3;

    PX_View_Button(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the button's own operations -----------------------------------------------------------
    // A command button: the text on and off, push-only, the command on each press.
    void setAction(uint32_t code, const char* text);
    bool isOn() const { return value == onValue; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0: copies the parameter's range; then the base connection.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0 only (the mirror port's values are ignored).
    void setParameterValue(int32_t port, const float* value) override;
    // Toggles the value (the mirror port first), runs the command, and with push-only tracks the
    // mouse (true) and starts the hold count.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // Push-only: back to the minimum, at once when the hold count ran out, else when it does.
    void mouseUp(PX_Point point) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // The hold count of a push-only press.
    void timer() override;
    // Graphics, background (the highlight when on), border, the on or off text.
    void draw(PX_Context* context) override;
    // The base lines, then "ActionID" (hexadecimal) and "PushOnly" when set.
    void writeProperties(PX_VirtualFile* writer) override;
    // The base first, then "ActionID" (hexadecimal) and "PushOnly" ("Yes" sets it, else cleared).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    bool isMidiLearnable() override { return true; }

    //--- fields --------------------------------------------------------------------------------
    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float onValue = 1.0f;
    char offText[kTextSize] = "Off";
    char onText[kTextSize] = "On";
    int32_t textAlignH = 1;
    int32_t textAlignV = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t pushOnly = 0;
    uint32_t actionID = 0;
    int32_t pushCountdown = 0;

private:
    // Writes the value to the port's parameter when one is bound, else keeps it as the button's.
    void writeValue(int32_t port, float newValue);
};
