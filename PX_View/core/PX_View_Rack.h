// PX_View_Rack: a scrolling vertical stack of units. A unit is a named layer; every child belongs
// to units through its layer mask, and the children of the units switched on stand one below the
// other inside the rack, with a scroll bar when they do not fit. Moves ease in over the timer
// ticks: a large move shrinks by the easing fraction per tick until everything stands in place.
// Layer selectors and grids switch and select units through messages 28 and 66; a selected unit
// is scrolled into view (or moved to the top). "Rack" makes racks. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

class PX_View_Rack : public PX_ViewControl {
public:
    static constexpr int32_t kMaxUnits = 32;
    static constexpr int32_t kUnitNameSize = 32;
    static constexpr float kScrollBarWidth = 12.0f;
    static constexpr float kIndent = 6.0f;
    static constexpr float kWheelStep = 30.0f;
    // Vertical distances above this many pixels are eased; smaller ones are closed at once.
    static constexpr float kSnapDistance = 10.0f;
    static constexpr float kEasingMove = 0.75f;
    static constexpr float kEasingSettled = 0.35f;
    enum ShowMode : int32_t { kShowNone = 0, kAutoScroll = 1, kSelectedOnTop = 2 };
    enum UnitState : int32_t { kHide = 0, kShow = 1, kSelect = 2 };
    // Design-menu commands (kind 5).
    enum DesignCommand : int32_t { kMovable = 1, kEmbed = 2, kHideOnInit = 3, kRenameUnit = 4 };
    static constexpr int32_t kKindCommand = 5;

    PX_View_Rack(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    // 28 (a unit switched by name), 52 (embed), 58, 63 (hideOnInit), 66 (bring a unit into view),
    // 86 (a member reassigned to a module); then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    // Left button near the right edge starts a scroll-bar drag; right button: the show-mode menu.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    // One layout step while the rack is visible.
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    // Background graphic and colour, border, scroll track and thumb.
    void draw(PX_Context* context) override;
    void drawEditOverlay(PX_Context* context) override;
    // The rack and its children inside a clip of the rack's bounds, pushed and popped here so
    // that the clip stays balanced whichever passes the caller asks for.
    void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                    bool withSiblings) override;
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    // A mask of -1 makes a new unit for the child (refused beyond 32 units: the child joins the
    // last unit, logged).
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    void setLayer(int32_t layer) override;
    const char* getLayerName(int32_t layer) override;
    // A new unit, selected; refused (logged) beyond 32 units.
    void createLayer(const char* layerName) override;
    void writeControl(PX_VirtualFile* writer) override;
    // "layer" (ids 0 to 31), "movable", "hideOnInit", "allowSwapping".
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- the rack's own operations -----------------------------------------------------------------
    // One layout step: every child of a shown unit moves towards its place in the stack.
    virtual void arrangeUnits();
    // The first unit of that name: 0 hides it, 1 shows it, 2 selects it. Unknown names do nothing.
    virtual void setUnitState(const char* unitName, int32_t state);

    // The unit of that name; -1 when none.
    int32_t findUnit(const char* unitName) const;

    //--- fields ------------------------------------------------------------------------------------
    char unitNames[kMaxUnits][kUnitNameSize] = {};
    uint32_t shownUnits = 0xFFFFFFFFu;
    bool movable = false;
    bool allowSwapping = true;
    bool hideOnInit = false;
    bool contentFits = false;
    float contentHeight = 0.0f;
    float scroll = 0.0f;
    float easing = kEasingMove;
    bool scrollDragOff = false;
    PX_Point lastMouse;
    int32_t showMode = kAutoScroll;
    char selectedUnit[kUnitNameSize] = {};

private:
    static uint32_t unitBit(int32_t unit) { return 1u << unit; }
    // Scroll kept between height - contentHeight and 0 (0 when the content fits).
    float clampScroll(float value) const;
    // Scrolls the children of the unit into view by the show mode.
    void bringUnitIntoView(int32_t unit);
    // Moves the child while the view manager's invalidation is limited to the rack.
    void moveChildInside(PX_ViewControl* child, float dx, float dy);
    void showChildInside(PX_ViewControl* child, bool on);

    char renameBuffer[kUnitNameSize + 1] = {};
};
