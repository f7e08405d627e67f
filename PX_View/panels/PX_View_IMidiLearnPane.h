// PX_View_IMidiLearnPane: how the rest of the editor reaches the MIDI-learn pane: its
// click-through flag, the control at a point (the pane itself skipped while the flag is set) and
// the pane's overlay level. editor thread only.
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>

class PX_ViewControl;

class PX_View_IMidiLearnPane {
public:
    virtual ~PX_View_IMidiLearnPane() = default;
    virtual void setClickThrough(bool on) = 0;
    virtual bool isClickThrough() const = 0;
    virtual PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative,
                                              PX_ViewControl* candidate) = 0;
    virtual int32_t getOverlayLevel() const = 0;
};
