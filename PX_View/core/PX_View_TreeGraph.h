// PX_View_TreeGraph: the design-mode list of the children of one control of the tree (skin type
// "TreeGraph"), one row per visible child: an eye that hides or shows the control in design mode,
// its type icon, a thumbnail of where it sits in its parent, its parameter or label text, its name
// and the number of its own children. A click selects, a drag paints hiding, showing, selecting or
// deselecting over further rows or moves a control among its siblings; the header steps up to the
// parent, the right end of a row with children steps down into it. Design skins place it in the
// tree-view panel "*i*TreeViewPane". The shown parent and the dragged control are cleared when
// they go away (message 31). editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_TreeGraph : public PX_ViewControl {
public:
    // What a drag over rows does.
    enum PaintMode : int32_t { kHide = 0, kShow = 1, kSelect = 2, kDeselect = 3, kMove = 4 };
    // Text of controls with kind bits (surfaces, graphic filters, lights and primitives), the
    // band that follows a move.
    static constexpr uint32_t kKindTextColour = 0x004000FFu;
    static constexpr uint32_t kMoveBandColour = 0xFFFFFF40u;

    PX_View_TreeGraph(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    const PX_ControlPrototype* getPrototype() const override;
    // Message 31: a shown parent or dragged control that goes away is forgotten.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    // Scrolls by the steps (positive: toward the first child), not below 0.
    void mouseWheel(float amount, int32_t modifiers) override;
    void draw(PX_Context* context) override;
    // Lists the control's children from the first.
    void showChildrenOf(PX_ViewControl* control) override;

    // The control of the row at y below the header; none past the rows or the children. Without a
    // shown parent the first selected control's parent (else the design root) becomes it. When
    // the children end before the rows are full, the scroll is pulled back. depthOut gets 0: only
    // direct children are listed.
    virtual PX_ViewControl* getRowControl(float y, int32_t* depthOut);
    // The rows that fit below the header.
    int32_t getRowCount() const;

    int32_t scroll = 0;
    int32_t rowHeight = 40;
    int32_t headerHeight = 24;
    PX_ViewControl* shownParent = nullptr;
    PX_ViewControl* draggedControl = nullptr;
    float dragY = 0.0f;
    int32_t paintMode = kHide;

private:
    // The shown parent's children that are visible (not strict).
    int32_t countShownChildren() const;
    // The hide flag set or cleared, the control and the graph redrawn.
    void setHidden(PX_ViewControl* control, bool hidden);
    // Draws the graphic at its own size at x, centred in the row; answers its width (0: none).
    float drawRowGraphic(PX_Context* context, const char* graphicName, float x, float rowTop);
    void drawRow(PX_Context* context, PX_ViewControl* control, float rowTop, PX_Colour* textColour);
    void drawThumbnail(PX_Context* context, PX_ViewControl* control, float* x, float rowTop);
};
