// PX_View_Hotspot ("Hotspot"): a developer aid. A click writes an HTML image map of the hotspot's
// panel to the debug log: the style rules of the panel picture and of every hotspot of the editor
// (each answers the image-map message 91 with its place relative to its parent), then the hotspot
// links and their tip containers. The page is left unclosed, as the tool that reads it expects; the
// panel pictures are named under the relative folder "panels/".
//
// Of the other messages the hotspot takes only those of its own lifetime (the host going, controls
// going away): it ignores the rest. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_Hotspot : public PX_ViewControl {
public:
    static constexpr const char* kPanelFolder = "panels/";

    PX_View_Hotspot(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The hotspot's lines of the image map's part 0 (style rule), 1 (link) or 2 (tip container).
    void writeImageMapPart(int32_t part);

    //--- PX_ViewControl ------------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Message 91 writes the part; 0, 30 and 31 go to the base; every other message is ignored.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Writes the page; true.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void draw(PX_Context* context) override;
};
