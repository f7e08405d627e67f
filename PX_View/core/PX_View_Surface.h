// PX_View_Surface: a small control (kind bit 0x4000) that, placed among a pane's children,
// switches how the following siblings are composited: by the surface's blend mode on the
// destination of the moment ("switch blendmode"), through an off-screen buffer of its own that is
// then laid onto the destination ("offscreen buffer"), or live into the pane's target after the
// pane's own content ("live drawing"). The pane (PX_View_Pane) drives it while drawing its
// children. The buffer covers the parent's bounds in whole pixels of editor units, with the origin
// at minus the parent's position; the surface owns it. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

class PX_View_Surface : public PX_ViewControl {
public:
    enum Compositing : int32_t { kSwitchBlendMode = 0, kOffscreenBuffer = 1, kLiveDrawing = 2 };

    PX_View_Surface(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Deletes the off-screen context.
    ~PX_View_Surface() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    const PX_ControlPrototype* getPrototype() const override;
    // The parent's bounds, or its own without a parent.
    PX_Rect getPaintBounds() const override;
    // The surface's graphic over its parent's bounds.
    void draw(PX_Context* context) override;
    PX_Context* getOffScreenContext() override { return offScreenContext; }
    // Sizes the off-screen context (when there is one) to the parent's whole pixels.
    void layout() override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    // An off-screen context of the parent's bounds; none without a parent (logged).
    virtual void addOffScreenContext();
    // Lays the off-screen content onto the destination in the surface's blend mode (the
    // destination's mode is restored after); the cache counts as valid when it is kept.
    void compositeInto(PX_Context* destination);

    PX_Context* offScreenContext = nullptr;
    int32_t compositing = kSwitchBlendMode;
    int32_t blendMode = 0;
    bool cacheValid = false;
    bool keepOffscreenCached = true;
};
