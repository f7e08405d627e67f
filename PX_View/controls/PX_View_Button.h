// PX_View_Button ("Button On-Off"): a switch of the skin. It toggles the integer parameter of its
// port 0 between the parameter's minimum and its "on" value (port 1, "Mirror Value", gets each
// value first), or acts as a push button that holds the on value for at least three ticks, and
// can run a view-manager command (ActionID) on each press: the confirm button of the modal
// message boxes sends 'mmCC' that way, '_lnk' opens the link in its on text, '_web' a menu of the
// maker's pages. It can show and hide a client pane, and buttons form a radio group through a
// master button: the master owns the parameter, each client names it and carries its own on
// value, clicking a client writes that value into the master's parameter, and every value the
// master receives reaches its clients (message 39). The status line shows the parameter's value
// text from a table built at each binding of port 0.
//
// The client pane and the master are references to other controls, dropped when that control
// goes (message 31) or is deleted in design mode. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

class PX_View_Button : public PX_ViewControl {
public:
    static constexpr int32_t kTextSize = 128;
    static constexpr int32_t kPushTicks = 3;
    // Value texts: 32 bytes each, at most this many (the layer selector's cap).
    static constexpr int32_t kValueTextSize = 32;
    static constexpr int32_t kMaxValueTexts = 256;
    // Items of the edit menu (command 5) and the link menu (command 5 of the run-time menu).
    static constexpr int32_t kOwnCommand = 5;
    static constexpr int32_t kCommandItem = 1;
    static constexpr int32_t kPushOnlyItem = 100;
    static constexpr int32_t kHomePageItem = 200;

    PX_View_Button(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the button's own operations -----------------------------------------------------------
    // A command button: the text on and off, push-only, the command on each press.
    void setAction(uint32_t code, const char* text);
    // Shows the pane with the button (none: no pane) and redraws both.
    void attachClientPane(PX_ViewControl* pane);
    // Shows the client pane while the value is not 0 (raised among the overlays when it has a
    // z-level), hides it at 0.
    void updateClientPane();
    // Status record 0: the parameter's long name and the text of the value.
    void showValueStatus();
    bool isOn() const { return value == onValue; }
    PX_ViewControl* getClientPane() const { return clientPane; }
    PX_View_Button* getMaster() const { return master; }
    void setMaster(PX_View_Button* button) { master = button; }
    // The value text of port 0's parameter for the value: from the table, "%d" outside it.
    void valueText(float forValue, char* out, int32_t capacity) const;
    // The face's texts for the two states from port 0's parameter: its formatter's texts when it
    // has a two-text formatter, else its own value texts when they are names rather than numbers;
    // otherwise (and for a command button) the texts stay. The skin's "offText" and "onText"
    // follow the binding and have the last word.
    void nameStates();
    int32_t getNumValueTexts() const { return static_cast<int32_t>(valueTexts.size() / kValueTextSize); }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0: copies the parameter's range and rebuilds the value texts (without a formatter or
    // with "generic"); port 1 takes port 0's formatter; then the base connection. Only for a
    // parameter the port takes.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0 only (the mirror port's values are ignored): a master tells its clients; the client
    // pane follows.
    void setParameterValue(int32_t port, const float* value) override;
    // 39 from the master: its value; 63: the client pane follows the value; 31: a reference to the
    // going control is dropped.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Right button: the context menu. A client writes its on value into the master's parameter;
    // else the value toggles (the mirror port first), the status shows it, the client pane
    // follows, the command runs, and with push-only the mouse is tracked (true).
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // Push-only: back to the minimum, at once when the hold count ran out, else when it does.
    void mouseUp(PX_Point point) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // The hold count of a push-only press; a client pane hidden by other means turns the button
    // off.
    void timer() override;
    // Graphics, background (the highlight when on), border, the on or off text.
    void draw(PX_Context* context) override;
    // The edit menu: "Push Only", "Attach Pane", the view manager's commands, "Value To String".
    void buildEditMenu(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The copy of a master is its client.
    PX_ViewControl* clone(PX_ViewControl* newParent) override;
    // The base lines, then "clientpane", "master", "ActionID" (hexadecimal) and "PushOnly" when set,
    // "offText" and "onText" when they are not "Off" and "On" (a command button hands its on text
    // to its command: the preset commands take it as the list's name).
    void writeProperties(PX_VirtualFile* writer) override;
    // The base first, then "clientpane" and "master" (found by name from the root), "ActionID"
    // (hexadecimal), "PushOnly" ("Yes" sets it, else cleared), "offText" and "onText".
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // "isMaster" and "onValue" (over the master's range when a master is set).
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;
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
    bool isMaster = false;
    int32_t pushCountdown = 0;
    bool clientPaneShown = false;

private:
    // The references while their controls live: a control deleted in design mode counts as gone.
    PX_ViewControl* livePane();
    PX_View_Button* liveMaster();
    // The rows of the link menu that '_web' opens.
    bool openLinkMenu(PX_Point point);
    // The named control below the root; logs the skin's complaint when there is none.
    PX_ViewControl* findNamed(const char* wanted, const char* what);

    PX_ViewControl* clientPane = nullptr;
    PX_View_Button* master = nullptr;
    // 32-byte texts, one per whole value from minValue.
    std::vector<char> valueTexts;
};
