// PX_CompositeView ("CompositeView"): a container that composites its children in up to 32 layers.
// A child belongs to the layers of its layer mask (bit n = layer n). Each time the view is drawn it
// renders every visible layer's children into a layer image, runs the layer's four effect slots,
// applies its mask mode and opacity and blends the layer into the result image with its blend mode;
// the result image is what the view shows, and what its composite graphic ("comp") publishes to any
// control showing that graphic. Layer settings travel through the skin as PROPERTY lines and are
// edited in design mode through named inspector rows the view binds and lays out itself.
//
// The four images (result, layer, scratch, mask) are owned by the view and share its size; they are
// made through the view manager and may be missing (a view of no area): nothing is rendered then.
// The images show editor coordinates: their origin is the view's (-x, -y). The composite graphic
// is not owned; view and graphic let go of each other whichever goes first. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

class PX_CompositeGraphic;
class PX_Context;

// The settings of one layer. Opacity and hidden are edited in the inspector only; rayDepth,
// oversampling and the six flags travel through the skin and are read by no rendering step.
struct PX_CompositeLayer {
    static constexpr int32_t kNumEffectSlots = 4;
    static constexpr int32_t kNumEffectParameters = 4;

    char name[32] = {};
    int32_t blendMode = 0; // index into the blend names; 0 takes the result image's mode
    int32_t maskMode = 0;  // 0 normal, 1 masked, 2 behind, 3 mask only, 4 intersect, 5 cut out
    int32_t opacity = 100; // percent
    int32_t fxType[kNumEffectSlots] = {};
    int32_t fxParam[kNumEffectSlots][kNumEffectParameters] = {}; // 0 to 100
    int32_t hidden = 0;
    int32_t rayDepth = 0;
    int32_t oversampling = 0;
    bool enable_baseplane_shadow = false;
    bool enable_diffuse = false;
    bool enable_specular = false;
    bool enable_opacity = false;
    bool enable_reflection = false;
    bool enable_cast_object_shadow = false;
};

// One row of the effect table: the effect's name, type, how many parameters it shows and their names.
struct PX_CompositeEffect {
    char name[16];
    int32_t type;
    int32_t count;
    char parameters[4][16];
};

class PX_CompositeView : public PX_ViewControl {
public:
    static constexpr int32_t kMaxLayers = 32;
    static constexpr int32_t kNameSize = 32;
    enum MaskMode : int32_t {
        kNormal = 0,
        kMasked = 1,
        kBehind = 2,
        kMaskOnly = 3,
        kIntersect = 4,
        kCutOut = 5
    };
    enum Effect : int32_t {
        kNone = 0,
        kShadow = 1,
        kBlur = 2,
        kSharpen = 3,
        kNoise = 4,
        kTint = 5,
        kHSV = 6,
        kBump = 7
    };
    static constexpr int32_t kNumMaskModes = 6;
    static constexpr int32_t kNumEffects = 8;
    // The design edit menu: owner, command kind and its items.
    static constexpr int32_t kMenuOwner = 0x7FFFFFFF;
    static constexpr int32_t kOwnCommand = 5;
    static constexpr int32_t kRenameItem = 4;
    static constexpr int32_t kShadowItem = 6;
    static constexpr int32_t kAddGraphicItem = 7;
    // The inspector's blend field offers "selected" to "difference"; "colour" comes from skins only.
    static constexpr int32_t kInspectorBlendMaximum = 9;

    // The mask-mode names, ending with an empty name, and the effect table.
    static const char kMaskModeNames[kNumMaskModes + 1][32];
    static constexpr PX_CompositeEffect kEffects[kNumEffects] = {
        {"none", kNone, 0, {}},
        {"shadow", kShadow, 4, {"size", "offset-x", "offset-y", "alpha"}},
        {"blur", kBlur, 2, {"blur", "direction"}},
        {"sharpen", kSharpen, 1, {"sharpen"}},
        {"noise", kNoise, 1, {"strength"}},
        {"tint", kTint, 3, {"hue", "saturation", "value"}},
        {"HSV", kHSV, 3, {"hue", "saturation", "value"}},
        {"bump", kBump, 3, {"blur", "curve", "alpha"}},
    };
    // The names of the effect table in the 32-character form skins and the inspector use.
    static const char (*effectNames())[32];

    PX_CompositeView(PX_ViewMan* viewManager, const PX_Rect* rect);
    // An attached graphic is told the view is gone before the base destructor runs.
    ~PX_CompositeView() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // 58 ending the graphic's name entry makes the graphic; 96 (an inspector field changed)
    // re-selects the current layer; then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    // "Anim" is ignored.
    void setParameterValue(int32_t, const float*) override {}
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // Presses go to the parent; the view tracks them while the parent does.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    bool handleKey(int32_t, int32_t) override { return false; }
    // After a draw, the controls showing the composite graphic are told it changed (message 47).
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    // The result image at the view's bounds.
    void draw(PX_Context* context) override;
    // Renders the layers, draws the result; the children then draw only their design overlays.
    void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                    bool withSiblings) override;
    PX_Context* getOffScreenContext() override { return resultImage; }
    // Sizes the four images to the view (making missing ones) and attaches the graphic.
    void layout() override;
    // A mask of -1 puts the child on the current layer; a hidden view hides the child.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    // n outside 0 .. numLayers - 1 is refused (logged).
    void setLayer(int32_t n) override;
    // None outside 0 .. numLayers - 1.
    const char* getLayerName(int32_t n) override;
    // A 33rd layer is refused (logged).
    void createLayer(const char* layerName) override;
    void updateInspector() override;
    void writeControl(PX_VirtualFile* writer) override;
    // Per-layer properties with an id outside 0..31, values that name nothing and names over 31
    // characters are logged (names are cut, the rest refused).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- rendering and the graphic --------------------------------------------------------------
    void renderLayer(int32_t layer);
    // The layer's four effect slots in order (PX_CompositeView_Effects.cpp).
    void applyLayerEffects(int32_t layer);
    void renderLayers();
    // Makes or finds the graphic of compositeGraphicName and gives it this view and its size.
    void attachCompositeGraphic();
    void detachCompositeGraphic() { compositeGraphic = nullptr; }
    // The effect-table row of the type; none outside 0..7.
    static const PX_CompositeEffect* findEffect(int32_t type);

    //--- fields --------------------------------------------------------------------------------
    PX_CompositeLayer layers[kMaxLayers];
    bool shadowFlag = false;
    bool forwardingMouse = false;
    bool redrawPending = false;
    PX_Context* resultImage = nullptr;
    PX_Context* layerImage = nullptr;
    PX_Context* scratchImage = nullptr;
    PX_Context* maskImage = nullptr;
    PX_CompositeGraphic* compositeGraphic = nullptr;
    char compositeGraphicName[kNameSize] = {};

private:
    // Whether all four images exist.
    bool hasImages() const { return resultImage && layerImage && scratchImage && maskImage; }
    // Gives the image the view's rectangle of the editor, cleared; drawnInto: controls draw into it.
    void placeImage(PX_Context* image, bool drawnInto) const;
    // Whether the id names one of the 32 layer records; logs the rest.
    bool layerIdFits(const char* propertyName, int32_t id) const;
    // Copies the value into the 32-character name, cut (and logged) beyond 31 characters.
    void copyName(char* to, const char* value, const char* what) const;
    // The inspector row of that name, cloned from its template when missing (none without either).
    PX_ViewControl* inspectorRow(PX_ViewControl* root, const char* rowName, PX_ViewControl* rowTemplate);
    void bindLayerRows(PX_ViewControl* root, PX_ViewControl* rack);
    void bindEffectRows(PX_ViewControl* root);
    void effectShadow(const float* p);
    void effectBump(const float* p);

    // The bump's per-pixel field, grown once to the largest image it served.
    std::vector<float> bumpField;
};
