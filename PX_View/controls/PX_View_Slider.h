// PX_View_Slider ("Slider"): a linear fader for one parameter, vertical or horizontal, upside
// down if asked, inside optional insets. Its handle graphic scales to the track; a press on the
// handle drags it relatively (by a value per pixel that keeps round numbers), a press beside it
// jumps there, shift drags finely, and a slider on an integer parameter splits its track into one
// cell per value. A "Value" bar is drawn from the zero point of the range (the middle of a bipolar
// one), or of the "Feedback" parameter that the audio side writes; with wantRTZ the slider springs
// back to its default at release.
//
// Skin insets and handles are untrusted: a track of no length gives no value, the value per pixel
// of such a track is 1, and its search is bounded. editor thread only.
#pragma once

#include "PX_View/controls/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_Slider : public PX_ViewControl {
public:
    static constexpr int32_t kItemKind = 5;
    enum EditItem : int32_t { kVertical = 1, kUpsideDown = 2 };
    // The design-mode outline of the inner rectangle (red, green, blue, alpha).
    static constexpr uint32_t kInsetOutline = 0xFF880044u;

    PX_View_Slider(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the slider's own operations ---------------------------------------------------------------
    // The value at a point of the track; NaN (no value) for a track of no length.
    float valueFromPoint(PX_Point point);
    // (value - minimum) / range, inverted when upside down; 0 for a range of 0.
    float normalizedPosition() const;
    // The value a pixel of relative drag moves: a round number (1, 2, 2.5, 5 in every decade, or
    // their inverses) such that the range takes about 1.5 track lengths; 1 for a track shorter
    // than a pixel or a range of 0 or less.
    float valuePerPixel();
    // handleLength and handleRect from the handle graphic and the value.
    void layoutHandle();
    bool isInHandle(PX_Point point);
    // The inner rectangle: the bounds less the insets.
    PX_Rect innerRect() const;
    // The "Value" bar in the context's paint colour: from the zero point of a range starting at lo
    // of that span, |amount / span| of the area's length along y (upward for an amount above 0) or
    // along x (rightward for an amount of 0 or more), kept inside the area; none for a span of 0.
    static void drawValueBar(PX_Context* context, const PX_Rect& area, bool alongY, float amount, float lo,
                             float span);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0, for a parameter it takes: range, default and (integer) value texts, anew at every
    // binding; port 1 asks for timer ticks. Then the base.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // The slider's own value, for every port.
    const float* getParameterValue(int32_t) override { return &value; }
    // Port 0's value, port 1's feedback; then the base.
    void setParameterValue(int32_t port, const float* value) override;
    // Held in the range (a value that is no number is dropped); then the base and, for an integer
    // parameter, status record 0 with the value's text.
    void changeValue(int32_t port, const float* value) override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // A changed feedback value redraws the slider.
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
    // The direction and order go to the target slider.
    void copyFontSettings(PX_ViewControl* target) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    bool isMidiLearnable() override { return true; }

    //--- fields --------------------------------------------------------------------------------------
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    float feedback = 0.0f;
    float dragStartValue = 0.0f;
    PX_Point pressPoint;
    bool feedbackIsValue = false;
    bool wantRTZ = false;
    bool vertical = true;
    bool upsideDown = false;
    bool fineMode = false;
    bool grabbedHandle = false;
    bool hasValueTexts = false;
    bool jumpMode = false;
    float handleLength = 0.0f;
    PX_Rect handleRect;
    float leftInset = 0.0f;
    float topInset = 0.0f;
    float rightInset = 0.0f;
    float bottomInset = 0.0f;
    PX_ValueTextTable valueTexts;

private:
    // changeValue on port 0 with a number; anything else is dropped.
    void send(float v);
    // The relative drag distance of the point from the press (upward or rightward positive).
    float dragDistance(PX_Point point) const;
};
