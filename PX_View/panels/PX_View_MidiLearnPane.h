// PX_View_MidiLearnPane ("MidiLearnPane"): the overlay shown while MIDI controllers are learned.
// It tints the editor (layer selectors meant to stay usable show through soft-edged holes), lets
// every learnable control under it draw its learn state, turns a press on a control into a learn
// request for its parameters and a double click into an unlearn request (the view manager writes
// them into "PCore"/"MidiC"), and hands presses, drags and wheel steps on layer selectors and
// racks on to them. It redraws the states when the MIDI assignment map changes (the answer
// "MIDI_ASSIGN_MAP_CHANGED", or a poll every 25 timer calls while shown).
//
// The collected controls and the drag target are controls of the tree: one that goes (message 31)
// leaves both at once, and the list is collected anew before it is used after a skin load. The
// pane owns its two off-screen contexts (the tint and its mask). editor thread only.
#pragma once

#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/panels/PX_MidiAssignWatch.h"
#include "PX_View/panels/PX_View_IMidiLearnPane.h"

#include <cstdint>
#include <memory>
#include <vector>

class PX_View_MidiLearnPane : public PX_View_Pane, public PX_View_IMidiLearnPane {
public:
    static constexpr int32_t kOverlayLevel = 30;
    static constexpr int32_t kRedrawAfterMessage = 5;
    static constexpr int32_t kRedrawAfterForward = 30;
    static constexpr float kBlurWeight = 0.2f;

    PX_View_MidiLearnPane(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_MidiLearnPane() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_View_IMidiLearnPane ----------------------------------------------------------------
    void setClickThrough(bool on) override { clickThrough = on; }
    bool isClickThrough() const override { return clickThrough; }
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override {
        return PX_View_Pane::getControlInPoint(point, logRelative, candidate);
    }
    int32_t getOverlayLevel() const override { return getZLevel(); }

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 163 redraws soon; a control going leaves the list and the drag target.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void receiveCom(const char* subject, const char* body) override;
    const PX_ControlPrototype* getPrototype() const override;
    // Unlearns the parameters of the control under the point.
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // Learns the parameters of the control under the point (see the class comment).
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // The drag target gets the release, then is forgotten.
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // Only clickThroughAlpha.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- the pane's own operations -----------------------------------------------------------
    // The visible controls at levels below the pane's that the root finds at their own centre.
    void collectControls();
    const std::vector<PX_ViewControl*>& getControls() const { return controls; }
    PX_ViewControl* getDragTarget() const { return dragTarget; }
    int32_t getRedrawCountdown() const { return redrawCountdown; }
    PX_Context* getTintLayer() const { return tintLayer.get(); }

    float clickThroughAlpha = 0.5f;

private:
    // The control under the point, the pane itself skipped.
    PX_ViewControl* controlUnder(PX_Point point);
    void reloadMap();
    static bool isType(const PX_ViewControl* control, const char* typeName);
    // A layer selector that works through the pane, or a rack.
    static bool takesForwardedInput(PX_ViewControl* control);
    static bool isHole(PX_ViewControl* control);
    static bool isLink(PX_ViewControl* control);
    void renderTint();

    std::vector<PX_ViewControl*> controls; // controls of the tree, not owned
    bool controlsStale = true;             // collected again before the next use
    std::unique_ptr<PX_Context> tintLayer;
    std::unique_ptr<PX_Context> tintMask;
    int32_t renderedWidth = 0, renderedHeight = 0;
    float renderedAlpha = -1.0f;
    bool reRender = true;
    PX_ViewControl* dragTarget = nullptr;
    int32_t redrawCountdown = 0;
    PX_MidiAssignWatch watch;
    bool hidGeneralLink = false;
};
