// PX_View_ColourView ("ColourView"): a design-mode tool for the skin's named colours. It shows one
// colour (the edited colour) over a check pattern, lets the designer pick any named colour, create
// colours and gradients, rename them and add gradient elements, and edits red, green, blue and
// alpha through four listened controls. A control that wants a colour for one of its slots sends
// it message 94; the colour chosen next comes back to it with message 95. A colour view marked
// MainEditor is the inspector's colour panel: it lays out one row of component fields
// ("*i*ColSlider_<row>_<component>", value fields of the inspector) per gradient element, at most
// 16 rows.
//
// The requester is dropped when it goes (message 31). Colours live as long as the view manager,
// so the edited colour cannot be freed under the view. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_Colour;

class PX_View_ColourView : public PX_ViewControl {
public:
    // The rows of component fields the main editor lays out, and the fields of a row.
    static constexpr int32_t kMaxElementRows = 16;
    static constexpr int32_t kRowFields = 5;
    // A row's fields stand this far apart.
    static constexpr float kFieldStep = 18.0f;
    // The panel is this much wider than the view, and this much taller than the rows.
    static constexpr float kPanelExtraWidth = 156.0f;
    static constexpr float kPanelExtraHeight = 48.0f;
    // The run-time menu: command 18 (a colour, or none: a new colour), command 5 with its items.
    static constexpr int32_t kColourCommand = 18;
    static constexpr int32_t kOwnCommand = 5;
    enum OwnItem : int32_t { kRename = 1, kNewGradient = 2, kAddElement = 3 };
    // The edit menu's item (command 5).
    static constexpr int32_t kMainEditorItem = 1;
    // The message each colour answers the colour menu's collect broadcast with.
    static constexpr int32_t kColourReply = 50;

    PX_View_ColourView(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the view's own operations -------------------------------------------------------------
    // Sends the edited colour to the listened controls, fills status record 1, tells every object
    // (message 49); a main editor then lays out its panel and component rows. Nothing without a
    // colour.
    void validateColourChange();
    // Listener 0 ("Red") is connected to a port.
    bool isListened() const;
    PX_Colour* getEditColour() const { return editColour; }
    // The attached label shows the colour's name ("no colour" without one).
    void setEditColour(PX_Colour* colour);
    // 0xRRGGBBAA of the colour, each component held to 0..1 and truncated to a byte.
    static uint32_t packComponents(const PX_Colour& colour);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // 49 (the edited colour changed): redraw. 50: a colour answering the colour menu. 94: a
    // colour selected (a slot >= 0 makes the sender the requester). 31: the requester goes. Then
    // the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void listenerChanged(int32_t i, const float* newValue) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    void draw(PX_Context* context) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    PX_Colour* editColour = nullptr;
    PX_ViewControl* requester = nullptr;
    int32_t requesterSlot = 0;
    bool mainEditor = false;

private:
    // Status record 1: this view, the colour's name and "RGBA: %X"; shown.
    void showColourStatus();
    // The main editor's panel size and component rows.
    void layoutElementRows();
    // A new skin colour registered with the view manager.
    PX_Colour* makeColour(const char* nameOrType);
    // Set while the colour menu collects the colours' answers.
    bool collecting = false;
    char renameTitle[64] = {};
    // The name being entered for the colour being renamed.
    PX_Colour* renaming = nullptr;
    char renameText[PX_GuiObject::kNameSize] = {};
};
