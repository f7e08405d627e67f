// PX_View_Knob ("Knob"): the rotary control of the skin. It turns a float parameter over a sweep
// of 300 degrees, from seven o'clock clockwise to five o'clock, drawn from up to three stacked
// graphics (a background, a foreground that follows the value, a pointer that turns on a circle
// or picks its frame). It moves by vertical drags (fine with shift, by a custom scale, by a share
// of the editor's height, or by the travel factor its parameter's range gives), by presses on a
// ring around it, by the wheel and by double click (back to the default, the nearest copy of it
// with "use modulo"). A second, list-valued parameter on the "Menu" port selects what the knob
// acts on; while that list stands on "none" the knob shows its default, and a click opens the
// list.
//
// Skin values are untrusted: a quantize step or modulo that is not a finite number above 0 acts
// as none, every value handed to changeValue is a number, and no loop runs longer than its result
// needs (steps are counted, not walked). The blend modes set the context's composite mode, which
// only drawing one context into another honours.
//
// The static helpers at the end are shared with the rotary switch and the slider, which answer
// the same control-link message and draw their slots the same way. editor thread only.
#pragma once

#include "PX_View/core/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <initializer_list>

class PX_View_Knob : public PX_ViewControl {
public:
    // Menu kinds: the list menu's and the edit menu's items, the formatter items.
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kFormatterKind = 16;
    enum EditItem : int32_t {
        kTouchSelect = 1,
        kToCustomScale = 2,
        kToCustomSnap = 3,
        kToQuantise = 4,
        kToModulo = 5,
        kToPointerRadius = 6,
        kToPointerSize = 7,
    };
    // The sweep in degrees, and the dead zone at the bottom of the ring (angles from seven o'clock).
    static constexpr float kSweep = 300.0f;
    static constexpr float kDeadZoneFrom = 310.0f;
    static constexpr float kDeadZoneTo = 350.0f;
    // Drag events a snap point holds the knob.
    static constexpr uint8_t kSnapEvents = 3;

    PX_View_Knob(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the knob's own operations -----------------------------------------------------------------
    // The value for a point on the ring: its angle from seven o'clock, 300 at five o'clock; the dead
    // zone at the bottom keeps the current value, its edges give the ends of the range.
    float valueFromAngle(PX_Point point);
    // The drawn position 0..1 of the value (counted positions with a quantize step, whole turns
    // with a modulo, the default while the menu stands on "none"); never outside 0..1.
    float position();
    // The travel factor of a range: finer drags for small ranges, coarser for large ones.
    static float travelFactorOf(float range);
    // The touch mode shared by every knob of the process: a press on the ring set the value by
    // angle, and the following drag goes on by angle.
    static bool isTouchMode() { return touchMode; }
    // With "valueCaption" the caption (the first child label) shows the parameter's current value
    // through port 0's formatter, following every value that reaches the knob (its own edits, the
    // host's automation, preset loads); it is redrawn only when its text changes.
    void updateValueCaption();

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0: range, default and travel factor; port 1: the list texts anew. Only for a parameter
    // the port takes. Then the base.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0: the parameter's value as a position (without a parameter the value handed in);
    // port 1: the list value, whether the knob is active, the caption's text.
    void setParameterValue(int32_t port, const float* value) override;
    // Message 162 (control link); then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    bool canTakeKeyFocus() override { return menuActive && PX_ViewControl::canTakeKeyFocus(); }
    // With a radial extent (and outside edit mode) the knob is hit inside a circle of
    // (radialExtent + 1) x half its width, also beyond its rectangle.
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    // A label child of a knob with a list takes the list's text and keeps it.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    bool isRound() const override { return true; }
    bool isMidiLearnable() override { return true; }

    //--- shared with the other standard controls ------------------------------------------------------
    // A menu item's value: the item number in the high 16 bits, the kind in the low ones.
    static constexpr int32_t itemValue(int32_t item, int32_t kind) { return item * 65536 + kind; }
    // The flags of a checkable menu item, checked when asked.
    static constexpr uint32_t checkFlags(bool checked) {
        return PX_MenuFlag::kCheckable | (checked ? PX_MenuFlag::kChecked : 0u);
    }
    // Whether the two texts are equal; false when either is none.
    static bool sameText(const char* a, const char* b);
    // One step of a travel table: ranges above `above` drag by `factor`.
    struct TravelStep {
        float above;
        float factor;
    };
    // The factor of the first step the range is above; else the fine factors of small ranges
    // (0.04 below 8, 0.2 below 16, 0.4 below 75, else 1).
    static float travelFactorOf(float range, std::initializer_list<TravelStep> steps);
    // The run-time context menu of the control at the point: its name as title, the parameter
    // items of its ports, the assign items; shown.
    static void openContextMenu(PX_ViewControl* control, PX_Point point);
    // Whether the port's declaration takes the parameter's type.
    static bool takesParameter(const PX_ControlPort* port, const ParameterInfo* info);
    // Message 162: unless the control is disposed, a command-16 item with its name in the
    // submenu `argument`, checked when it is the linked control (pointer).
    static void answerLinkQuery(PX_ViewControl* control, intptr_t argument, const void* pointer);
    // Graphic slot `slot` over the rectangle with the value; a blend mode above 0 is the context's
    // composite mode for the time of the drawing.
    static void drawSlot(PX_ViewControl* control, PX_Context* context, int32_t slot, const PX_Rect& rect,
                         float value, int32_t blend);
    // A property descriptor of the tables.
    static PX_PropertyDescriptor describe(int32_t type, const char* propertyName,
                                          const char (*valueNames)[32], void* member, float minValue,
                                          float maxValue, float defaultValue, float step);
    // "%f" of a skin value into the member; a text that is no finite number changes nothing (logged).
    static bool readNumber(const PX_ViewControl* control, const char* propertyName, const char* value,
                           float* member);
    // "%d" of a skin value into the member; a text that is no number changes nothing (logged).
    static bool readInteger(const PX_ViewControl* control, const char* propertyName, const char* value,
                            int32_t* member);
    // The submenu (by default "Value To String") with every registered formatter as the item of
    // that number, the port's marked (the port first gets "generic" when it has none); and the
    // choice of one.
    static void addFormatterMenu(PX_ViewControl* control, int32_t port, const char* title = "Value To String",
                                 int32_t item = 0);
    static bool chooseFormatter(PX_ViewControl* control, int32_t port, const PX_MenuItem* item);
    // The start of an edit menu: when asked a new menu with the control's name as title, then the
    // control base's edit items and a separator. False without a view manager.
    static bool beginEditMenu(PX_ViewControl* control, PX_Point point, bool show);
    // v brought into 0..period by whole turns, as adding the period while below 0 and subtracting
    // it while above the period would (0 and the period themselves stay), without walking: a
    // value far away takes no longer. Answers v for a period that is not above 0 or a v that is no
    // number.
    static double wrapTurns(double v, double period);
    // The wheel gesture of a bound port 0 keeps its undo group open until the wheel edit ends, so
    // the control base's "Wheel Parameter" step is the one step of the gesture.
    static void keepWheelGroupOpen(PX_ViewControl* control);

    //--- fields --------------------------------------------------------------------------------------
    float minimum = 0.0f;
    float maximum = 100.0f;
    float defaultValue = 50.0f;
    float value = 50.0f;
    float menuMinimum = 0.0f;
    float menuMaximum = 16.0f;
    float menuDefault = 0.0f;
    float menuValue = 0.0f;
    PX_ValueTextTable menuTexts;
    float dragStartValue = 0.0f;
    PX_Point pressPoint;
    PX_Point lastPoint;
    float travelFactor = 1.0f;
    float customScale = 0.0f;
    float customSnap = 0.0f;
    float radialExtent = 0.0f;
    float quantizeStep = 0.0f;
    bool useModulo = false;
    int32_t normedMouseTravel = 0;
    float pointerSize = 10.0f;
    float pointerRadius = 50.0f;
    int32_t foreGroundBlend = 0;
    int32_t pointerBlend = 0;
    uint8_t snapHold = 0;
    bool fineMode = false;
    bool menuActive = true;
    bool touchSelect = true;
    bool pointerNeedsRotation = true;
    bool backgroundNeedsValue = false;
    bool valueCaption = false;

private:
    // The quantize step when it is a finite number above 0, else 0.
    float quantum() const;
    // The period of "use modulo" (0 when off or without a valid step), and the step of the drags
    // and the drawing (0 with a modulo).
    float modulo() const { return useModulo ? quantum() : 0.0f; }
    float step() const { return useModulo ? 0.0f : quantum(); }
    // The caption's text: the list entry, "..." while the knob is inactive.
    const char* captionText() const;
    // changeValue on port 0 with a number; anything else is dropped.
    void send(float v);
    // The list menu of the "Menu" parameter at the point (run-time, tag 0).
    void openListMenu(PX_Point point);
    // The angle of a point from seven o'clock, clockwise, in 0..360.
    float angleOf(PX_Point point) const;
    // The squared distance of a point from the centre, in whole pixels.
    int64_t squaredDistance(PX_Point point) const;

    static bool touchMode;
};
