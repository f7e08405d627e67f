// PX_View_MetaXY ("MetaXY"): a small pad that moves up to four parameters with a horizontal drag
// ("MetaX Value1" to "MetaX Value4") and up to four others with a vertical drag ("MetaY Value1" to
// "MetaY Value4"), all at once, each from where it stood at the press and within its own range.
// With alt at the press the odd ports of each group move the other way. The wheel moves the Y
// group. The pad shows nothing, a stereo "pan width" picture from its parameters (X the pan, Y the
// width), or a "grab feedback" picture that follows the mouse and fades in at rest, with four
// indicator graphics for the direction of the groups' deviation. In design mode "Selection 2 X"
// and "Selection 2 Y" take over the parameters of the selected controls (message 27, answered with
// message 75).
//
// The pad keeps no port values: the positions are read from the parameter provider when needed.
// A parameter of range 0 shows no pan, width or deviation (0). editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_MetaXY : public PX_ViewControl {
public:
    static constexpr int32_t kNumPorts = 8;
    static constexpr int32_t kFirstY = 4;
    enum DisplayMode : int32_t { kNoDisplay = 0, kPanWidth = 1, kGrabFeedback = 2 };
    enum Slot : int32_t {
        kBackground = 0,
        kActiveState = 1,
        kGrabFeedbackGraphic = 2,
        kIndicator1 = 3,
        kIndicator2 = 4,
        kIndicator3 = 5,
        kIndicator4 = 6,
    };
    enum Item : int32_t {
        kSelectionToX = 1,
        kSelectionToY = 2,
        kDisplayModeItem = 3, // 3 + mode
        kFormatterX = 7,
        kFormatterY = 11,
    };
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kChoiceKind = 16;
    // The reply to the selection query.
    static constexpr int32_t kSelectionReply = 75;
    // The grab circle's radius without a grab feedback graphic.
    static constexpr float kGrabRadius = 30.0f;

    PX_View_MetaXY(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    static float travelXOf(float range);
    static float travelYOf(float range);
    // The position of port i: its parameter's value through the travel curve; false unbound.
    bool position(int32_t port, float* out);
    // The pan (X, -1..1) and width (Y) of the groups: the last bound port of each decides.
    void panWidth(float* pan, float* width);
    // The deviation ((position - minimum) / range - 0.5) x 2 of largest magnitude in each group.
    void deviations(float* x, float* y);
    // Which parameters a pad collects from the selection: 0 none, 1 X, 2 Y.
    static int32_t getAssignMode() { return assignMode; }

    //--- own operations ----------------------------------------------------------------------------
    // The parameter's module, long name and value text in status record 0, with the formatter.
    void showPortValue(int32_t port, PX_ValueToStringObject* formatter);
    void drawPanWidth(PX_Context* context);
    void drawGrabFeedback(PX_Context* context);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Only redraws, in "pan width"; the base does not see the value.
    void setParameterValue(int32_t port, const float* value) override;
    // Message 75 for this pad while it collects: the sender's port-0 parameter joins the group.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // "grab feedback" at rest fades in from half opacity.
    void timer() override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- fields --------------------------------------------------------------------------------------
    float startValue[kNumPorts] = {};
    float minimum[kNumPorts] = {-100, -100, -100, -100, -100, -100, -100, -100};
    float maximum[kNumPorts] = {100, 100, 100, 100, 100, 100, 100, 100};
    PX_Point pressPoint;
    PX_Point lastPoint;
    float travelX = 1.0f;
    float travelY = 1.0f;
    float sensitivityX = 1.0f;
    float sensitivityY = 1.0f;
    int32_t fineMode = 0;
    int32_t invertOdd = 0;
    bool pressed = false;
    bool rightPressed = false;
    float feedbackLevel = 0.0f;
    int32_t displayMode = kNoDisplay;
    float displayLineWidth = 1.5f;
    float displayPaddingSides = 0.0f;
    float displayPaddingHigh = 0.0f;

private:
    // The position held to the port's range.
    float held(int32_t port, double v) const;
    void send(int32_t port, float v);
    // The default of a bound port as a position.
    float defaultPosition(int32_t port);

    static int32_t assignMode;
};
