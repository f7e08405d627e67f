// PX_View_ShapeView ("ShapeEditView"): the designer's editor of vector shapes. It previews the
// selected shape of the skin at value 0, at the current value and at value 1 side by side, and
// shows one cell per shape parameter along its bottom edge: dragging a cell up or down tunes that
// parameter. A click elsewhere opens its menu: create a shape, select one of the skin's shapes,
// give the selected shape's colour slots a colour, prefer drawing straight into the editor's
// context. Colour views named "*i*Col_Co1" to "*i*Col_Co16" show the selected shape's colours and
// hand a picked colour back (messages 94 and 95).
//
// Three listeners drive the previews: "Value" (the current value), "Preview Width" and "Preview
// Height" (factors 0..1 that size the shape and the current preview). The view draws through an
// off-screen context of its size, made by the view manager, which it owns; the shapes stay the
// view manager's. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_Shape;

class PX_View_ShapeView : public PX_ViewControl {
public:
    static constexpr float kStripHeight = 16.0f;
    static constexpr uint32_t kFrameColour = 0xFFFFFF40u;
    static constexpr uint32_t kTextColour = 0xFFFFFFC0u;
    static constexpr int32_t kNumColourViews = 16;
    // Menu commands: create (low 16 bits 5, the class in the high ones), native drawing, select,
    // colour (18 + slot x 0x10000).
    static constexpr int32_t kCreateCommand = 5;
    static constexpr int32_t kNativeDrawing = 0x640005;
    static constexpr int32_t kSelectCommand = 17;
    static constexpr int32_t kColourCommand = 18;

    PX_View_ShapeView(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_ShapeView() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Messages 47 (the selected shape changed), 50 and 51 (colours and shapes answering the
    // menu), 95 (a colour view picked a colour), 63 (a skin or theme was loaded: a selected shape
    // that is no longer the editor's is forgotten); then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void listenerChanged(int32_t index, const float* value) override;
    // In the parameter strip of a selected shape: starts dragging that parameter (true); else
    // opens the view's menu.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    // The previews and the strip from the bounds; the off-screen context made or sized to them.
    void layout() override;

    //--- the view's own operations -------------------------------------------------------------
    // Hands each colour view the selected shape's colour of its slot (message 94).
    void updateColourViews();
    PX_Shape* getSelectedShape() const { return selectedShape; }
    // The parameter a strip press at the point picks: -1 outside the strip or without a shape.
    int32_t parameterAt(PX_Point point) const;

    //--- fields --------------------------------------------------------------------------------
    PX_Shape* selectedShape = nullptr;
    int32_t numParameters = 0;
    float value = 0.0f;
    float previewWidth = 1.0f;
    float previewHeight = 1.0f;
    PX_Rect valueZeroPreview;
    PX_Rect currentPreview;
    PX_Rect valueOnePreview;
    PX_Rect parameterStrip;
    int32_t dragParameter = -1;
    PX_Point lastPoint;
    PX_Context* offScreenContext = nullptr;
    uint8_t preferNativeDrawing = 0;

private:
    // The side of the square previews for the current bounds.
    float previewSide() const;
    // Makes the shape the selected one and shows its name in the attached label.
    void select(PX_Shape* shape);
    void openMenu(PX_Point point);
    // The bounds the rectangles were last laid out for.
    PX_Rect laidOut{-1.0f, -1.0f, -1.0f, -1.0f};
};
