// Vector shapes: skin graphics computed from a handful of parameters and colours, drawn like a
// bitmap into a control's rectangle and steered by its value (0..1). PX_Shape is the base: 16
// colour slots referring to skin colours (not owned), the colour lines of the skin, the parameter
// interface of the shape editor and the outline interface. This header also holds the rounded
// rectangle outline and the three rectangle shapes; the radial ones are in PX_ShapeRadial.h.
// Shapes belong to the view manager's graphics list. Sizes are drawing units, angles degrees.
// editor thread only.
#pragma once

#include "PX_View/render/PX_ViewGraphic.h"

#include <cstdint>

class PX_View_ControlsRegistrar;

class PX_Shape : public PX_Graphic {
public:
    static constexpr int32_t kNumColourSlots = 16;
    // The process-wide table a shape's property descriptors are filled into.
    static constexpr int32_t kDescriptorCapacity = 100;
    // What a shape broadcasts to the controls when it changed (they redraw it).
    static constexpr uint32_t kRedrawMask = 0x800;

    // Registers every shape type by its skin type name with the registrar, which creates them for
    // the skin reader.
    static void registerTypes(PX_View_ControlsRegistrar* registrar);

    PX_Shape(PX_ViewMan* viewManager, int32_t theme);
    // Forgets the shape in the process-wide descriptor table when it is the one remembered there.
    ~PX_Shape() override;

    //--- PX_Graphic ----------------------------------------------------------------------------
    // A colour change (message 49) from one of the shape's colours becomes a redraw broadcast.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // The graphic's lines, then one line per set colour slot below getNumColours.
    void writeScript(PX_VirtualFile* file) override;
    // The graphic's handling, then "colour" with the slot as id; a slot outside the shape's
    // colours is logged and ignored, an unknown colour name empties the slot.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // The descriptors of the shape (describeProperties) in the process-wide table, filled only
    // when another shape was asked last.
    int32_t getPropertyTable(const PX_GraphicProperty** table) override;

    //--- the shape interface ---------------------------------------------------------------------
    virtual int32_t getNumColours() { return 0; }
    // Stores the colour (or none) in the slot and broadcasts a redraw; a slot outside 0..15 is
    // logged and ignored.
    virtual void setColour(int32_t index, PX_Colour* colour);
    // None outside 0..15.
    virtual PX_Colour* getColour(int32_t index);
    // The parameters as the shape editor lists and drags them: by default the descriptors.
    virtual int32_t getNumParameters();
    // "none" past the end.
    virtual const char* getParameterName(int32_t index);
    // A float descriptor moves by its step x delta, limited to its range; nothing otherwise.
    virtual void adjustParameter(int32_t index, float delta);
    // The shape's outline for the value into points (at most capacity); answers the number of
    // points. None in the base.
    virtual int32_t getOutline(PX_Point* points, const PX_Rect& rect, float value, float unused,
                               int32_t capacity);

protected:
    // v limited to lo..hi; NaN becomes lo.
    static float limit(float v, float lo, float hi);
    // Fills at most capacity descriptors of the shape's parameters; answers how many. None here.
    virtual int32_t describeProperties(PX_GraphicProperty* table, int32_t capacity);
    // Names the shape "<label> #<serial number>".
    void nameBySerial(const char* label);
    // The colour argument when given, else the slot.
    PX_Colour* colourOr(PX_Colour* argument, int32_t slot);
    // Fills the outline in the fill colour and strokes it closed at the width in the line colour,
    // each when its colour is set.
    static void fillAndStroke(PX_Context* context, const PX_Point* points, int32_t count, PX_Colour* fill,
                              PX_Colour* line, float width);
    // Status record 1 shows the shape's edit (owner this shape, the tag, the text unless null),
    // then the controls are asked to redraw the shape.
    void showParameterStatus(const char* tag, const char* text);

    PX_Colour* colours[kNumColourSlots] = {};
};

// A shape whose parameters are its own floats, each with a range and a drag step: the rectangles,
// the circ shape and the star. The shape editor adjusts them with a status text "<label>: value";
// the skin holds one line per parameter (name='<property>' id='<id>' value='%.2f').
class PX_ParameterShape : public PX_Shape {
public:
    static constexpr int32_t kMaxParameters = 8;

    struct Parameter {
        const char* name;     // as the shape editor lists it
        const char* label;    // in the status text
        const char* property; // in the skin, with the id
        int32_t id;
        float* value;
        float minimum;
        float maximum;
        float step; // per unit of drag
    };

    using PX_Shape::PX_Shape;

    void writeScript(PX_VirtualFile* file) override;
    // Then the parameter of that property name and id, parsed as "%f" and kept as read.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getNumParameters() override;
    // "huh?" for an index outside the parameters.
    const char* getParameterName(int32_t index) override;
    // Status record 1 gets the shape and its tag; a valid index moves the parameter by delta x its
    // step, limited to its range, and shows "<label>: %.2f"; then the record is shown and the
    // controls redraw the shape (an invalid index leaves the text as it was).
    void adjustParameter(int32_t index, float delta) override;

protected:
    // The shape's parameters in editor order (at most kMaxParameters); answers how many.
    virtual int32_t getParameters(Parameter* table) = 0;
    virtual const char* getStatusTag() { return "RRParam"; }
    void writeParameterLine(PX_VirtualFile* file, const Parameter& parameter);
};

// The closed outline of a rectangle with corners of radius r, running clockwise on screen from the
// left edge over the top: the four corners when r < 2, else n = trunc(r) points per corner
// (limited to 2..63). points holds at least kRoundedRectPoints.
constexpr int32_t kRoundedRectPoints = 252;
int32_t roundedRectPath(PX_Point* points, const PX_Rect& rect, float r);

// The rectangle shapes' common part: a border of border x 25 and corners of radius x 100 drawing
// units, both parameters 0..1 with a drag step of 0.01.
class PX_RectShape : public PX_ParameterShape {
public:
    using PX_ParameterShape::PX_ParameterShape;

    float border = 0.1f;
    float radius = 0.1f;

protected:
    // The border and radius entries; answers 2.
    int32_t borderAndRadius(Parameter* table);
    // The drawn border b and radius r for a rectangle of w x h: r lowered to h / 2 when h < 2r,
    // then to w / 2 when w < 2r; b likewise.
    void drawnSizes(float w, float h, float& b, float& r) const;
};

// A rectangle with rounded corners: colours 0 fill, 1 border.
class PX_RoundRect : public PX_RectShape {
public:
    PX_RoundRect(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "rounded rect"; }
    int32_t getNumColours() override { return 2; }
    // The colour arguments replace the fill and the border.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

protected:
    int32_t getParameters(Parameter* table) override;
};

// A panel with a soft drop shadow: colours 0 fill, 1 border, 2 shadow (3 not used).
class PX_LolliRect : public PX_RectShape {
public:
    PX_LolliRect(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "lolli rect"; }
    int32_t getNumColours() override { return 4; }
    // The colour arguments are not used. The shadow extent is trunc(shadowSize x 10), shadowSize
    // taken within 0..1 and the extent within half the rectangle's smaller side (0 below 16 units).
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

    float shadowSize = 0.0f; // x 10 drawing units
    float shadowAlpha = 1.0f;

protected:
    int32_t getParameters(Parameter* table) override;
};

// A panel with a caption band and a bevelled edge: colours 0 body, 1 caption band, 2 light edge,
// 3 dark edge.
class PX_CaptionRect : public PX_RectShape {
public:
    PX_CaptionRect(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "captioned rect"; }
    int32_t getNumColours() override { return 4; }
    // The colour arguments replace the body and the caption band.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

    float caption = 12.0f; // the band's height in drawing units

protected:
    int32_t getParameters(Parameter* table) override;
};
