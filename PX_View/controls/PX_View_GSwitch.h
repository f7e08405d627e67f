// PX_View_GSwitch ("GSwitch"): a small graphic button that opens the editor's view-preferences
// menu: the skins and themes, the user-interface size, text antialiasing and the graphics gamma.
// It is the pane's standard menu (PX_View_Pane::openViewMenu), shown whenever a skin or theme is
// known. The switch binds itself at construction to "PCore"/"GFile" and "PCore"/"GScale", so the
// chosen skin and size are stored with the plug-in's state.
//
// Choosing a skin stores its name before the load is scheduled: the load resets the control tree,
// this switch with it. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_GSwitch : public PX_ViewControl {
public:
    PX_View_GSwitch(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Any button: the view-preferences menu at the point.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // The run-time menu's items (sizes, skins, "make default", antialiasing, gamma); in the edit
    // menu the attach items (16) and command 5 index 1 are ignored; the rest goes to the base.
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The background graphic, colour and border.
    void draw(PX_Context* context) override;
    // The wheel stops here (it does not reach the parent).
    void mouseWheel(float, int32_t) override {}
    void buildEditMenu(PX_Point point) override { PX_ViewControl::buildEditMenu(point, true); }
};
