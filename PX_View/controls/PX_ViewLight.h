// PX_ViewLight ("ViewLight"): an invisible point light for the skin's software-shaded primitives.
// It has no ports, draws nothing and takes no mouse input; a designer sets its position,
// brightness and shadow softness in the inspector (the only way to set it). A pane that paints its
// children off screen registers it with its drawing context, which calls prepareLight; the shading
// of a primitive then asks lightSoft (or lightHard) for the light reaching a surface point, with
// shadows cast by the context's other primitives.
//
// The position controls are signed squares around the centre of the light's own bounds (x = 10
// sits 100 pixels right of it). Skin values are untrusted: a size below 1 counts as 1, a reported
// occluder point at the light itself counts as no occluder, and a point at the light is lit from
// straight ahead (0, 0, -1). A primitive that misses still reports to lightSoft whatever point and
// distance it leaves preset (the origin and 0), which can darken a point: that is how the
// penumbra has always been computed. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ContextShading.h"

#include <cstdint>

class PX_ViewLight : public PX_ViewControl, public PX_ContextLight {
public:
    // The nearest occluder distance lightSoft starts from.
    static constexpr float kFarDistance = 1000.0f;

    PX_ViewLight(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The light's position in editor coordinates: (|x| x + cx, |y| y + cy, |z| z) around the centre
    // (cx, cy) of its bounds.
    PX_Point3 position() const;

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    // The parent's bounds; the light's own without a parent.
    PX_Rect getPaintBounds() const override;
    void buildEditMenu(PX_Point point) override { PX_ViewControl::buildEditMenu(point, true); }
    using PX_ViewControl::buildEditMenu;
    // Items of kind 5 are taken and ignored; the rest goes to the base.
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;

    //--- PX_ContextLight -----------------------------------------------------------------------
    // With size 1 (or below) lightHard; otherwise the intensity falls with the nearest occluder's
    // distance: brightness x 0.5 x (v + 1), v = (D / A) x (nearest / size^2) held to -1..1. False
    // when the intensity is 0.
    bool lightSoft(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                   PX_Point3& direction, float& intensity) override;
    // False when another primitive lies between the light and the point; else the brightness.
    bool lightHard(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                   PX_Point3& direction, float& intensity) override;
    float getSoftnessFactor() override { return softnessFactor; }
    float getSpecularity() override { return specularity; }
    const PX_Colour& getLightColour() override { return colour; }
    // The colour slot "Light", else the view manager's "white"; softnessFactor := 1 / 2^softness.
    void prepareLight() override;

    //--- fields --------------------------------------------------------------------------------
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float fallOff = 1.0f; // written to the skin, read by nothing
    float brightness = 1.0f;
    float specularity = 1.0f;
    float softness = 1.0f;
    float size = 1.0f;
    float softnessFactor = 0.5f;
    PX_Colour colour;

private:
    // d = point - L: its squared length and unit direction ((0, 0, -1) at the light itself).
    void rayTo(const PX_Point3& point, PX_Point3& light, float& squared, PX_Point3& unit) const;
};
