// PX_View_EditMenus ("EditMenus"): the value field of the design-mode inspector. One small text
// field shows and edits one setting of the control being inspected (its owner): a whole number, a
// colour slot, a graphic slot, a parameter port, a text, a colour component, a layer or a property
// descriptor. It shows the value as text (or a bar for a colour component), offers a menu where
// there are choices, changes numbers by dragging and by the wheel, and follows the setting when it
// changes behind its back (timer chain).
//
// Every pointer into the owner (the int32 setting, the text, the colour component, the
// descriptor's member) is dropped when the owner goes (message 31) and at every new binding, so
// the timer never reads a deleted control. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_Colour;

class PX_View_EditMenus : public PX_ViewControl, public PX_InspectorRow {
public:
    enum Mode : int32_t {
        kNumberMode = 0,
        kColourSlotMode = 1,
        kGraphicSlotMode = 2,
        kParameterPortMode = 3,
        kTextMode = 4,
        kColourComponentMode = 6,
        kLayerMode = 7,
        kDescriptorMode = 8,
    };
    enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kTextColour = 2, kHiLite = 3 };
    // The value menu's command (owner 0); the edit menu's own command (kind 5) and its item.
    static constexpr int32_t kValueCommand = 23;
    static constexpr int32_t kOwnCommand = 5;
    static constexpr int32_t kIterateItem = 1;
    static constexpr int32_t kDisplaySize = 64;
    // A colour component runs over 0..255 in the field.
    static constexpr int32_t kComponentMaximum = 255;
    // The components of a colour: red, green, blue, alpha, then its location.
    static constexpr int32_t kNumComponents = 5;

    PX_View_EditMenus(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- binding (each drops the previous binding, sets owner and mode, redraws) -----------------
    // Integer: as a number over the descriptor's range and value names; text: as a text of the
    // maximum as length; float and yes/no: mode 8.
    void bindDescriptor(PX_ViewControl* owner, const PX_PropertyDescriptor* descriptor) override;
    void bindNumber(PX_ViewControl* owner, const char* label, int32_t* target, const char (*names)[32],
                    int32_t minimum, int32_t maximum) override;
    void bindColourSlot(PX_ViewControl* owner, int32_t slot) override;
    // Component 0 to 3: red, green, blue, alpha; 4 the colour's location. A component beyond 4 is
    // refused (logged; the field is left unbound). No colour: the field shows nothing.
    void bindColourComponent(PX_ViewControl* owner, PX_Colour* colour, int32_t component);
    void bindGraphicSlot(PX_ViewControl* owner, int32_t slot) override;
    void bindParameterPort(PX_ViewControl* owner, int32_t port) override;
    void bindLayer(PX_ViewControl* owner, int32_t layer) override;
    void bindText(PX_ViewControl* owner, char* text, int32_t length, const char* label) override;

    //--- the field's own operations ------------------------------------------------------------
    // Refills display from the bound colour, graphic, parameter or text (" . " for a missing one).
    void updateDisplay();
    // Stores the value in the bound setting (by mode), then tells the owner (message 96).
    void applyValue();
    // One item per value minimum..maximum (its name), command 23, the current one marked; answers
    // the marked item's index (0 none).
    int32_t addValueMenuItems(int32_t menu);
    // The name shown for the value; none without names or for a value outside them.
    const char* valueName(int32_t v) const;

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // 31 from the owner: every binding dropped (an open text entry on the owner's text ends
    // first). 58: outside edit mode the display refilled; a redraw.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    // Follows the bound setting when it changed behind the field's back (while visible).
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    void draw(PX_Context* context) override;
    // Copies iterate, the alignments, the font size and the text offset of another field.
    void copyFontSettings(PX_ViewControl* source) override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    int32_t mode = kNumberMode;
    PX_ViewControl* owner = nullptr;
    const void* cachedObject = nullptr;
    char* text = nullptr;
    int32_t textLength = 64;
    int32_t index = 0;
    int32_t* intTarget = nullptr;
    float* componentTarget = nullptr;
    int32_t textAlignH = 1;
    int32_t textAlignV = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t minimum = 0;
    int32_t maximum = 16;
    int32_t value = 0;
    char display[kDisplaySize] = {};
    const char (*names)[32] = nullptr;
    // The names usable from names[0] (beyond it a value shows as a number).
    int32_t nameCount = 0;
    PX_Point pressPoint;
    PX_PropertyDescriptor descriptor;
    bool iterate = false;

private:
    // Forgets owner, targets and cached object (not the mode).
    void unbind();
    // Sets owner and mode, drops what the previous binding pointed at.
    void beginBinding(PX_ViewControl* newOwner, int32_t newMode);
    // The label for a slot or port binding: its name, the fallback without an owner, "n/a" without
    // a name.
    void labelSlot(const char* slotName, const char* withoutOwner);
    // The bound colour, graphic or parameter as it is now.
    const void* boundObject() const;
    bool isFloatDescriptor() const;
    bool isYesNoDescriptor() const;
    // The owner's menu for the colour, graphic or parameter; then the field refreshes.
    void ownerColourMenu(PX_Point point);
    void ownerGraphicMenu(PX_Point point);
    void ownerParameterMenu(PX_Point point);
    void refresh();

    char moduleTitle[64] = {};
};
