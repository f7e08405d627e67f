// The graphic filter controls: invisible controls (kind bit 0x8000) that post-process the pixels
// of their parent pane's off-screen image when their turn comes in the drawing of the pane's
// children. PX_View_StandardFilter ("StandardFilter": brightness, contrast, gamma, blur, grain,
// hue/saturation/value, a colour overlay, fading), PX_View_BumpFilter ("BumpFilter": embossing
// from the alpha channel), PX_View_Shadow ("Shadow": inner highlight and shade and a drop shadow)
// and PX_View_PNoise ("PNoise": Perlin noise). They have no ports, take no input and draw nothing
// of their own; their settings are inspector properties. A filter runs only on an off-screen image:
// a parent without one gets nothing, so the window is never filtered. Every property is held to
// its descriptor's range where a filter uses it; the member keeps the skin's value. editor thread
// only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

// What the four share: the paint bounds, the target image, the log lines around the filter and
// the table of their own properties.
class PX_View_GraphicFilter : public PX_ViewControl {
public:
    PX_View_GraphicFilter(PX_ViewMan* viewManager, const PX_Rect* rect, const char* nameFormat,
                          int32_t numColours, const char (*colourNames)[32]);

    // The parent's bounds, or its own without a parent or while ParentBounds is off.
    PX_Rect getPaintBounds() const override;
    // Visible, not in edit mode and overlapping the rectangle: the filter runs on its target, with
    // its log lines; the base follows in every case.
    void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                    bool withSiblings) override;
    // The base's descriptors, then the filter's own.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    // The base's lines; a value equal to its descriptor's default that a new control does not
    // start with is written too, so that a skin read back into new controls keeps every value.
    void writeProperties(PX_VirtualFile* writer) override;

    // One of the filter's own properties: its descriptor and the value a new control starts with.
    struct OwnProperty {
        PX_PropertyDescriptor descriptor;
        float start = 0;
    };
    static constexpr int32_t kMaxOwnProperties = 10;

protected:
    // Fills rows (room for kMaxOwnProperties) with the filter's own properties; answers the count.
    virtual int32_t getOwnProperties(OwnProperty* rows) = 0;
    // Sets every own property to the value a new control starts with (called by each constructor).
    void applyStartValues();

    // The image the filter works on, or null: none without a parent's off-screen image; the
    // drawn-into context when the filter may use it and it is an off-screen image of the parent's
    // size (the parent's or a surface's among its children), else the parent's off-screen image.
    PX_Context* findTarget(PX_Context* context) const;
    virtual void runFilter(PX_Context* target) = 0;
    // Whether the drawn-into context may be the target (StandardFilter, Shadow).
    virtual bool usesDrawnContext() const { return false; }
    // "Standard on NULL" and the like: a target without pixels.
    virtual const char* nullMessage() const = 0;
    // The word of "start %s" / "finish %s" (none: no such lines).
    virtual const char* logWord() const = 0;

    bool useParentBounds = true;
};

class PX_View_StandardFilter : public PX_View_GraphicFilter {
public:
    PX_View_StandardFilter(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;

    // The settings (a new control starts with the values of its property table).
    float alpha = 0;
    float brightness = 0;
    float contrast = 0;
    float gamma = 0;
    float noise = 0;
    float gauss = 0;
    float hue = 0;
    float saturation = 0;
    float value = 0;
    int32_t colourBlendMode = 0;

protected:
    int32_t getOwnProperties(OwnProperty* rows) override;
    void runFilter(PX_Context* target) override;
    bool usesDrawnContext() const override { return true; }
    const char* nullMessage() const override { return "Standard on NULL"; }
    const char* logWord() const override { return "standard"; }
};

class PX_View_BumpFilter : public PX_View_GraphicFilter {
public:
    PX_View_BumpFilter(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;
    // Lights and darkens every pixel by the slope of the alpha around it, in place, row by row.
    virtual void emboss(PX_Context* image);

    float highLight = 0;
    float shade = 0;

protected:
    int32_t getOwnProperties(OwnProperty* rows) override;
    void runFilter(PX_Context* target) override { emboss(target); }
    const char* nullMessage() const override { return "Bump on NULL"; }
    const char* logWord() const override { return "bump"; }
};

class PX_View_Shadow : public PX_View_GraphicFilter {
public:
    PX_View_Shadow(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;

    // The buffer takes the image's alpha, then one-pole passes along the light's direction
    // (the fraction of a turn) soften it: what stays below 255 is the edge facing the light.
    virtual void reliefPass(PX_Context* image, float directionFraction);
    // Four one-pole passes over the buffer with factor k, each byte scaled by the gain.
    virtual void maskBlur(float k, float gain);
    // Highlight, shade and drop shadow on the image.
    virtual void paintShadow(PX_Context* image);

    float angle = 0;
    float distance = 0;
    float blur = 0;
    float alpha = 0;
    bool inside = false; // stored and written, used by no operation
    float highLight = 0;
    float shade = 0;
    float depth = 0;
    float softness = 0;
    // The image's alpha worked on last, width x height of that image.
    std::vector<uint8_t> buffer;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;

protected:
    int32_t getOwnProperties(OwnProperty* rows) override;
    void runFilter(PX_Context* target) override { paintShadow(target); }
    bool usesDrawnContext() const override { return true; }
    const char* nullMessage() const override {
        return "PX_View_Shadow::paintShadow without OffScreenContext";
    }
    const char* logWord() const override { return nullptr; } // its own lines in paintShadow
};

class PX_View_PNoise : public PX_View_GraphicFilter {
public:
    PX_View_PNoise(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;

    int32_t octaves = 0;
    float noiseAlpha = 0;
    float beta = 0;
    float zoomX = 0;
    float zoomY = 0;

protected:
    int32_t getOwnProperties(OwnProperty* rows) override;
    void runFilter(PX_Context* target) override;
    const char* nullMessage() const override { return "Perlin on NULL"; }
    const char* logWord() const override { return "perlin"; }
};
