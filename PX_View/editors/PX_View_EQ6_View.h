// PX_View_EQ6_View ("EQ6_View"): the six-band member of the EQ view family, a low shelf, four mid
// bands and a high shelf with the output gain, their read-back twins and the band layout. It
// behaves as the four-band EQ view (PX_EQHandleView): band b has its frequency on port b, its gain
// on port 6 + b, its Q or S on port 12 + b, the output gain is port 18; port 19 + n reads back
// port n; port 38 is "EQ Mode". A layout draws only the bands it lists; every handle stays.
// Editor thread only; the scrapbook of ports 0 to 18 is process-wide and its own.
#pragma once

#include "PX_View/editors/PX_EQHandleView.h"

#include <array>
#include <cstdint>

class PX_View_EQ6_View : public PX_EQHandleView {
public:
    static constexpr int32_t kBands = 6;
    static constexpr int32_t kValuePorts = 19; // ports 0 to 18; 19 to 37 read them back
    static constexpr int32_t kModePort = 38;
    static constexpr int32_t kGainHandle = 6;

    PX_View_EQ6_View(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    const PX_ControlPrototype* getPrototype() const override;
    // The process-wide scrapbook of ports 0 to 18.
    static std::array<float, kValuePorts>& scrapbook();

protected:
    // 0: the six bands; 1: four peaks; 2: low pass, two band passes, high pass; 3 and 4: four band
    // passes; any other value: the four-band shelf layout on bands 0 to 3.
    int32_t layoutShapes(int32_t mode, PX_EQShape* shapes) const override;
    // "EQ" (item 4), without a check mark.
    void addLayoutItems(const ParameterInfo& mode) override;
};
