// PX_View_EQView ("EQView"): the editor of a four-band equaliser module. It draws the EQ's
// response over a 200-pixel frequency axis twice (the settings the user edits in colour "Value",
// the settings the module reports back in colour "Meter"), puts a draggable handle on every band
// and a gain handle at the right edge, and offers copy, paste, clear and the band layouts in a
// menu (PX_EQHandleView). Band b has its frequency on port b, its gain on port 4 + b, its Q or
// shelf slope on port 8 + b; port 13 + n reads back port n; port 26 is the layout ("EQ Mode").
// Editor thread only; the scrapbook of ports 0 to 12 is process-wide.
#pragma once

#include "PX_View/editors/PX_EQHandleView.h"

#include <array>
#include <cstdint>

class PX_View_EQView : public PX_EQHandleView {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kValuePorts = 13; // ports 0 to 12; 13 to 25 read them back
    static constexpr int32_t kModePort = 26;
    static constexpr int32_t kGainHandle = 4;

    PX_View_EQView(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;
    // The process-wide scrapbook of ports 0 to 12.
    static std::array<float, kValuePorts>& scrapbook();

protected:
    // Any layout outside 0 to 4 is layout 0.
    int32_t layoutShapes(int32_t mode, PX_EQShape* shapes) const override;
    // "EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses" checked by `eqMode`; "panned BPs" when the
    // parameter reaches 4.
    void addLayoutItems(const ParameterInfo& mode) override;
};
