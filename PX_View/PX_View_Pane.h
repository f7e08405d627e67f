// PX_View_Pane: the container of every skin. It holds child controls, shows one of up to 32 named
// layers at a time, paints a background and can composite its children through an off-screen
// context. PX_View_Surface is an off-screen surface its pane composites (kind bit 0x4000).
// Both are controls of the control tree (their parent owns them). editor thread only.
#pragma once

#include "PX_View/PX_ViewControl.h"

class PX_View_Pane : public PX_ViewControl {
public:
    static constexpr int32_t kNumLayers = 32;

    PX_View_Pane(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    const PX_ControlPrototype* getPrototype() const override;
    bool clipsChildren() const override { return true; }

    char layerNames[kNumLayers][32] = {};
    int32_t highlight = kNumLayers;
    PX_Context* offScreenContext = nullptr;
    float radius = 12.0f;
    float insetAmount = 0.0f;
    int32_t blendMode = 1;
    bool movable = false;
    bool hideOnInit = false;
    bool aboveOverlays = false;
    bool rackMember = false;
    bool collapsible = false;
    bool collapsed = false;
    bool forwardMouse = false;
};

class PX_View_Surface : public PX_ViewControl {
public:
    PX_View_Surface(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    const PX_ControlPrototype* getPrototype() const override;
};
