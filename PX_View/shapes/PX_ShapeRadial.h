// The radial vector shapes, laid out around the centre of their rectangle and typically following
// a knob's value v (0..1): a coloured ring sector (PX_ShapeCirc), a triangular pointer
// (PX_ShapeRotateTri), a scale of ticks or dots (PX_ShapeTickRing) and a regular polygon or star
// with rounded corners and bowed edges (PX_ShapeStar). Angles are degrees clockwise on screen:
// the circ, the triangle and the ring from straight up, the star from the positive x axis. Values
// read from a skin are kept as read; the drawing limits counts, edges and angles to their ranges.
// editor thread only.
#pragma once

#include "PX_View/shapes/PX_Shape.h"

#include <cstdint>

// A ring sector whose angles, radii (fractions of the rectangle's smaller side) and colour move
// with the value, with an optional pointer line. Colours: 0..2 the colour ramp, 3 the pointer;
// the nine slots start as the view manager's colours "defaultCirc1".."defaultCirc9".
class PX_ShapeCirc : public PX_ParameterShape {
public:
    PX_ShapeCirc(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "circ"; }
    int32_t getNumColours() override { return 9; }
    // The colour lines, then "angles" ids 0..3 (start and arc at 0, at 1) and "radius" ids 0..3
    // (inner and outer at 0, at 1); setProperty reads the same names and ids, others are ignored.
    void writeScript(PX_VirtualFile* file) override;
    // The sector from min(start, end) to max(start, end); start angles limited to -360..360 and
    // arcs to -359..359 before they are interpolated.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

    float startAngle0 = -135.0f;
    float arc0 = 1.0f;
    float innerRadius0 = 0.4f;
    float outerRadius0 = 0.4f;
    float startAngle1 = -135.0f;
    float arc1 = 270.0f;
    float innerRadius1 = 0.45f;
    float outerRadius1 = 0.45f;
    float centreX = 0.5f; // fractions of the rectangle; neither adjusted nor saved
    float centreY = 0.5f;

protected:
    int32_t getParameters(Parameter* table) override;
    const char* getStatusTag() override { return "CircParam"; }
};

// A triangular pointer turning with the value; its parameters are property descriptors (radii in
// percent of half the rectangle's width). Colour 0 fills it.
class PX_ShapeRotateTri : public PX_Shape {
public:
    PX_ShapeRotateTri(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "rotate tri"; }
    int32_t getNumColours() override { return 1; }
    // Fills the outline with the first colour argument, else colour 0; nothing without a colour.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;
    // The first base point, the tip and the second base point: 3, or 0 when capacity is below 3.
    // With room for a fourth point the second base point is written there once more (not
    // counted).
    int32_t getOutline(PX_Point* points, const PX_Rect& rect, float value, float unused,
                       int32_t capacity) override;

    float minAngle = -150.0f;
    float maxAngle = 150.0f;
    float innerRadius = 50.0f;
    float outerRadius = 70.0f;
    float arrowAngle = 60.0f;

protected:
    int32_t describeProperties(PX_GraphicProperty* table, int32_t capacity) override;
};

// A scale of tick marks or dots from minAngle to maxAngle: numTicks main ticks with numDivs
// division ticks between each two, coloured by a gradient sampled along the ring. Its parameters
// are property descriptors (radii, widths and lengths in percent). The drawing limits numTicks to
// 2..100 and numDivs to 0..10.
class PX_ShapeTickRing : public PX_Shape {
public:
    PX_ShapeTickRing(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "tick ring"; }
    int32_t getNumColours() override { return 1; }
    // The value does not matter; nothing without a colour.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

    float minAngle = -150.0f;
    float maxAngle = 150.0f;
    float numTicks = 5.0f;
    float numDivs = 0.0f;
    float innerRadius = 50.0f;
    float outerRadius = 70.0f;
    float tickWidth = 2.0f;
    float divWidth = 1.0f;
    float divLen = 0.0f;
    float shape = 0.0f; // 0 bars, 1 dots

protected:
    int32_t describeProperties(PX_GraphicProperty* table, int32_t capacity) override;
};

// A regular polygon or star of numEdges corners (drawn with 3..23) on a circle of half the
// rectangle's width, with rounded corners and bowed edges, turned by the value. Colours: 0 fill,
// 1 outline.
class PX_ShapeStar : public PX_ParameterShape {
public:
    static constexpr int32_t kOutlinePoints = 600;

    // The star's outline (radians, centre and radius in drawing units, corner radius c, bow factor
    // e) into at most capacity points; answers the number written.
    static int32_t starOutline(PX_Point* points, int32_t capacity, float cx, float cy, float radius, float c,
                               float e, float startAngle, int32_t edges);

    PX_ShapeStar(PX_ViewMan* viewManager, int32_t theme);

    const char* getTypeName() override { return "star shape"; }
    int32_t getNumColours() override { return 2; }
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;
    // 0 when the edges exceed the capacity; the outline as drawn when it fits below the capacity,
    // else the plain polygon.
    int32_t getOutline(PX_Point* points, const PX_Rect& rect, float value, float unused,
                       int32_t capacity) override;

    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    float numEdges = 5.0f;
    float cornerRadius = 0.0f; // percent of the radius
    float edgeBow = 0.0f;
    float outlineWidth = 0.0f;

protected:
    int32_t getParameters(Parameter* table) override;

private:
    // The outline for the rectangle and value into a buffer of kOutlinePoints.
    int32_t outline(PX_Point* points, const PX_Rect& rect, float value);
    int32_t edges() const;
};
