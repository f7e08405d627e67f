// PX_View_FaderBox ("FaderBox16"): a row of sixteen thin faders in one control, each bound to a
// parameter of its own ("Value 1" .. "Value 16"), with one step highlighted by a read-back
// parameter ("Hilite Step"), as for a step sequencer. Faders stand side by side (vertical) or
// lie one above the other; a press or drag sets the fader under the pointer. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_FaderBox : public PX_ViewControl {
public:
    static constexpr int32_t kNumFaders = 16;
    static constexpr int32_t kItemKind = 5;
    enum EditItem : int32_t { kVertical = 1 };

    PX_View_FaderBox(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the fader box's own operations ------------------------------------------------------------
    // The cell of fader i: its slot of the inner area, one pixel narrower (vertical) or lower and
    // moved by half a pixel; drawing and hit testing use the same cells.
    PX_Rect cell(int32_t i) const;
    // The fader whose cell holds the point across the row; -1 when none (a gap between cells).
    int32_t faderAt(PX_Point point) const;

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Ports 1 to 16, for a parameter they take: the fader's range and default. Then the base.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    const float* getParameterValue(int32_t) override { return &values[0]; }
    // Ports 1 to 16 store their fader's value; then the base.
    void setParameterValue(int32_t port, const float* value) override;
    // The hilite step from "Hilite Step": its whole value modulo 16, never negative; nothing for a
    // value that is no number.
    void timer() override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // One more drag at the release point.
    void mouseUp(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------------
    int32_t numFaders = kNumFaders;
    float minimums[kNumFaders] = {};
    float maximums[kNumFaders] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float defaults[kNumFaders] = {};
    float values[kNumFaders] = {};
    float dragNorm = 0.0f;
    bool vertical = true;
    int32_t hiliteStep = -1;
};
