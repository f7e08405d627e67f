// A graphic that publishes one skin property of each kind (float, integer with choices, integer,
// text, flag, and a fine float), for the graphics tests and the skin property fuzz target. It
// draws nothing.
#pragma once

#include "PX_View/render/PX_ViewGraphic.h"

namespace RenderingTest {

inline constexpr char kModes[][PX_GuiObject::kNameSize] = {"none", "soft", "hard", ""};

struct PropertyGraphic : PX_Graphic {
    PropertyGraphic() : PX_Graphic(nullptr, 0) { setName("Props"); }
    void draw(PX_Context*, const PX_Rect&, float, float, float, PX_Colour*, PX_Colour*) override {}
    int32_t getPropertyTable(const PX_GraphicProperty** t) override {
        *t = table;
        return 6;
    }

    float level = 0.5f;
    int32_t mode = 0;
    int32_t count = 3;
    char label[8] = "knob";
    bool glow = true;
    float fine = 0.001f;
    PX_GraphicProperty table[6] = {
        {PX_GraphicProperty::kFloat, "level", nullptr, &level, 0, 0, 1, 0.5f, 0.01f},
        {PX_GraphicProperty::kInteger, "mode", kModes, &mode, 0, 0, 2, 0, 1},
        {PX_GraphicProperty::kInteger, "count", nullptr, &count, 0, 0, 10, 3, 1},
        {PX_GraphicProperty::kText, "label", nullptr, label, sizeof label, 0, 0, 0, 0},
        {PX_GraphicProperty::kFlag, "glow", nullptr, &glow, 0, 0, 1, 1, 1},
        {PX_GraphicProperty::kFloat, "fine", nullptr, &fine, 0, 0, 1, 0.001f, 0.001f},
    };
};

} // namespace RenderingTest
