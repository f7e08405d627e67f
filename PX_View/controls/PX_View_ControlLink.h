// PX_View_ControlLink ("ControlLink"): couples two other controls. Every mouse action on the link
// goes to both linked controls, so one gesture moves two knobs or sliders; with alt held at the
// press the first one moves mirrored about the press point. Its context menu locks and MIDI-learns
// the linked knobs' and sliders' parameters together; its edit menu picks the linked controls
// from the knobs, sliders and rotary switches that answer the link query (message 162). The MIDI
// learn pane recognises the link by its class.
//
// Links are untrusted skin data: a link refuses itself and any other link as a linked control
// (each gesture would call itself without end), and drops a linked control that goes away.
// editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

class PX_View_ControlLink : public PX_ViewControl {
public:
    // Ticks the active picture stays after an action.
    static constexpr int32_t kActiveTicks = 3;

    PX_View_ControlLink(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the link's own operations -----------------------------------------------------------------
    // Links slot 1 or 2 to the control; itself or another link is refused (logged) and leaves the
    // slot as it was. Answers whether the control was taken (none clears the slot).
    bool setLinkedControl(int32_t which, PX_ViewControl* control);
    // The control under the link's centre, found from the root with the link itself skipped.
    PX_ViewControl* findControlBelow();

    //--- PX_ViewControl ------------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Values of the dummy port are ignored.
    void setParameterValue(int32_t, const float*) override {}
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    // The port-0 parameters of the linked knobs and sliders (by long name when two), with the
    // base's lock and learn items.
    void buildContextMenu(int32_t menu) override;
    using PX_ViewControl::buildContextMenu;
    void draw(PX_Context* context) override;
    void drawMidiLearnState(PX_Context* context) override;
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    bool isMidiLearnable() override { return midiLearnable; }
    int32_t collectLearnableParameters(std::vector<const ParameterInfo*>& list) override;

    //--- fields --------------------------------------------------------------------------------------
    PX_ViewControl* linkedControl1 = nullptr;
    PX_ViewControl* linkedControl2 = nullptr;
    PX_Point pressPoint;
    PX_Point lastPoint;
    bool rightPressed = false;
    bool pressed = false;
    int32_t activeCountdown = 0;
    int32_t linkMenu1 = 0;
    int32_t linkMenu2 = 0;
    bool mirror = false;
    bool lookingBelow = false;
    bool midiLearnable = true; // "isMidiLearnable"

private:
    // A linked control deleted in design mode (disposed, kept by the undo history) leaves the link.
    void dropDisposedLinks();
    // The point linkedControl1 gets: mirrored about the press point while mirror is set.
    PX_Point firstPoint(PX_Point point) const;
    // Fills the "Linked Control n" submenu through the link query.
    int32_t addLinkMenu(const char* title, PX_ViewControl* current);
};
