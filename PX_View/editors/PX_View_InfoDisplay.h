// PX_View_InfoDisplay ("InfoDisplay"): the editor's status line. A font control of the view
// manager's display chain (type bit 0x800000) with timer ticks: it shows the status record a
// control filled (its title and detail) for kStatusTicks ticks when the record's bit of
// `infodisplaytype` is set, and otherwise the current preset name. Every status message (53) and
// preset name (54) goes on unchanged along the display chain. The preset name is copied (the
// bridge's buffer changes with the next load). This is the status line's first form: the menus,
// the mode and learn ports and the large preset name come with the full control.
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"

#include <cstdint>

class PX_View_InfoDisplay : public PX_FontControl {
public:
    // Ticks of 25 ms.
    static constexpr int32_t kStatusTicks = 100;
    static constexpr int32_t kPresetNameSize = 128; // at most 127 bytes kept

    PX_View_InfoDisplay(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // 53 and 54 (then along the display chain, not to the base); the rest to the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void timer() override;
    void draw(PX_Context* context) override;

    //--- the info display's own operations -------------------------------------------------------
    // The kept preset name; empty before the first.
    const char* getPresetName() const { return presetName; }
    bool isShowingStatus() const { return displayCountdown >= 1; }

    //--- fields --------------------------------------------------------------------------------
    uint32_t infodisplaytype = 0xFFFF;
    int32_t shownRecord = 1;
    int32_t displayCountdown = 0;
    bool hasPresetName = false;
    char presetName[kPresetNameSize] = {};
    char statusTitle[32] = {};
    char statusDetail[32] = {};
};
