// PX_ViewPrimitive ("ViewPrimitive"): a lit solid (a ball, a disc or a bevelled slab) drawn into an
// off-screen image by casting one ray per pixel straight down and shading each hit with the
// context's lights (the "ViewLight" controls a pane registers with its off-screen context). Its
// settings are inspector properties; the port "Value" is stored by the base and read by nothing.
//
// Geometry is in editor coordinates, z up towards the viewer: the centre C sits at the middle of
// the control's rectangle at height "extrusion". Shading values are 0..1 per channel. The render
// prepares itself (colours and geometry), since nothing is bound to add the primitive to a
// context. A normal that would be no number (a ray through the centre of a ripple cap, a zero
// vector) is (0, 0, 1), and shading that is no number counts as 0. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ContextShading.h"

#include <cstdint>

class PX_ViewPrimitive : public PX_ViewControl, public PX_ContextPrimitive {
public:
    enum BaseShape : int32_t { kBall = 0, kDisc = 1, kSlab = 2 };
    enum CapStyle : int32_t { kDome = 0, kRipples = 1, kFlat = 2 };
    // Rays start this high above the plane.
    static constexpr float kRayHeight = 1000.0f;

    PX_ViewPrimitive(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    const float* getParameterValue(int32_t) override { return nullptr; }
    void mouseWheel(float, int32_t) override {}
    // Items of kind 5 are taken and ignored; the rest goes to the base.
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override { PX_ViewControl::buildEditMenu(point, true); }
    using PX_ViewControl::buildEditMenu;
    // The parent's bounds; the primitive's own without a parent.
    PX_Rect getPaintBounds() const override;
    void draw(PX_Context* context) override { render(context); }
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- shading -------------------------------------------------------------------------------
    // The unit normal of the cap at the point by "capStyle".
    PX_Point3 surfaceNormal(const PX_Point3& point, const PX_Point3& centre) const;
    // Disc and slab meet the plane z = extrusion along the ray: no hit for a ray parallel to it or
    // pointing away from it; the distance is the ray parameter at the hit.
    bool intersectDisc(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                       PX_Point3& normal, float& distance) const;
    bool intersectSlab(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                       PX_Point3& normal, float& distance) const;
    // By "baseShape": 1 disc, 2 slab, anything else the ball.
    bool intersect(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point, PX_Point3& normal,
                   float& distance) override;
    // Red, green and blue of the hit point lit by the context's lights (not clamped).
    void shade(PX_Context* context, const PX_Point3& direction, const PX_Point3& point,
               const PX_Point3& normal, float rgb[3]);
    // Every pixel of the context whose ray hits becomes the opaque shaded colour; only into a
    // context with pixels.
    void render(PX_Context* context);
    // Resolves the colours ("Diffuse", else "white"; the others, else the diffuse) and the geometry.
    void prepare() override;

    //--- settings (inspector properties) -------------------------------------------------------
    float specular = 5.0f;
    float specDepth = 0.3f; // stored and written only
    float ambient = 0.1f;
    float diffuse = 0.6f;
    float reflection = 0.1f; // stored and written only
    int32_t baseShape = kDisc;
    int32_t capStyle = kFlat;
    float radius = 0.5f;
    float bevel = 0.0f;
    float extrusion = 10.0f;
    float extent1 = 0.5f;
    float extent2 = 0.4f;
    bool parentBounds = false; // stored and written only
    float anisotropy_density = 0.01f;
    float anisotropy_height = 2.0f;

    //--- prepared state ------------------------------------------------------------------------
    PX_Colour diffuseColour;
    PX_Colour specularColour;
    PX_Colour ambientColour;
    PX_Colour reflectionColour;
    float specBase = 0.0f;
    PX_Point3 C;
    PX_Point3 P1;
    PX_Point3 P2;
    float bevelWidth = 0.0f;

private:
    bool ball(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point, PX_Point3& normal,
              float& distance) const;
    // Where the ray meets the plane z = extrusion; false when parallel or behind.
    bool meetPlane(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                   float& distance) const;
};
