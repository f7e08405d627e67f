// PX_RootView: the root of the skin in a running editor and the design root of design mode: the
// only child of the pane "editRootControl", named "root"; the skin's top control is its first
// child. It clips its children. In design mode it paints the light work surface and the layout
// grid behind the skin, offers the design menu (grid, cloning, the design switches, edit mode,
// the design tools, undo), snaps dragged controls to the grid and binds the inspector's grid,
// transform and clone fields to its own settings. The commands "transform" and "array" of the
// view manager read those settings. Owned by its pane. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_RootView : public PX_ViewControl {
public:
    // One row of the grid spacing menu: the spacing and its text ("8px" ... "32px").
    struct GridSpacingRow {
        float value;
        char text[8];
    };
    static constexpr int32_t kNumGridSpacings = 25;
    static constexpr int32_t kNumCloneModes = 18;
    // Snapping pulls a coordinate onto the grid line at or below it from this close.
    static constexpr float kSnapDistance = 8.0f;
    // Design-mode colours (0xRRGGBBAA): the work surface, its frame, every fourth grid line and
    // the others.
    static constexpr uint32_t kSurfaceColour = 0xE0E0E0FFu;
    static constexpr uint32_t kSurfaceFrameColour = 0x0000FF60u;
    static constexpr uint32_t kStrongGridColour = 0xA080FF80u;
    static constexpr uint32_t kGridColour = 0xA080FF30u;
    // The design menu's item values: the low 16 bits 5 mark the root view's commands.
    static constexpr int32_t kCommandKind = 5;
    static constexpr int32_t kShowGridItem = 0x10005;
    static constexpr int32_t kGridSpacingItem = 0x20005;
    static constexpr int32_t kSaveItem = 0x30005;
    static constexpr int32_t kEditModeItem = 0x50005;
    static constexpr int32_t kCloneModeItem = 0x60005;
    static constexpr int32_t kHistoryItem = 0x70005;
    static constexpr int32_t kLiveScaleItem = 0x80005;
    static constexpr int32_t kFirstClickItem = 0x90005;
    static constexpr int32_t kToolItem = 0xA0005;

    // The spacings 8 to 32, ended by a row with a negative value.
    static const GridSpacingRow* getGridSpacingTable();
    // "empty instance", "Param +1" ... "Param +16", "next Module".
    static const char (*getCloneModeNames())[32];

    PX_RootView(PX_ViewMan* viewManager, const PX_Rect* rect);

    // '!' (33, the skin's property lines: written even outside edit mode), '7' (the grid switched
    // on or off, shown in status record 0) and '?' (63, the inspector's fields bound to the
    // settings below), then the control's own handling.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void listenerChanged(int32_t, const float*) override { invalidate(); }
    // The root view's commands (item values with low bits 5), the rest to the control base.
    bool performMenuCommand(PX_Point point, int32_t menuValue, int32_t index, void* item) override;
    void buildEditMenu(PX_Point point) override { buildEditMenu(point, true); }
    // The design menu; a top-level one is begun, shown and its answer returned, otherwise the
    // items join the menu being built and true is answered.
    bool buildEditMenu(PX_Point point, bool topLevel) override;
    // The work surface, while the root view's own flags carry edit mode.
    void drawEditOverlay(PX_Context* context) override;
    // The grid, in edit mode with the grid shown.
    void drawLock(PX_Context* context) override;
    // With the grid shown: each coordinate within kSnapDistance above a grid line (the remainder
    // of its division by the spacing, truncated toward zero) gets the offset that takes it onto
    // the line; true when either did. The offset of a coordinate that does not snap is left as
    // it was.
    virtual bool snapToGrid(PX_Point point, PX_Point* offset);
    virtual int32_t getCloneMode() const { return cloneMode; }

    //--- settings, bound to the inspector's fields --------------------------------------------
    int32_t gridSpacing = 20;    // pixels between grid lines (8 to 32 through the menu)
    int32_t showGrid = 0;        // the grid is painted and snapping is on
    int32_t cloneMode = 0;       // index of getCloneModeNames
    int32_t cloneArrayCount = 8; // controls the "array" command makes in total
    int32_t transformX = 0;      // the "transform" command's offset in pixels
    int32_t transformY = 0;
    int32_t transformW = 100; // and its scale in percent
    int32_t transformH = 100;

private:
    void toggleGrid();
    void bindInspectorFields();
};
