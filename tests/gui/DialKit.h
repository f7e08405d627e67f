// What the recording knob and meta XY pad tests share: a graphic that draws nothing and keeps the
// value and opacity of every drawing, with the rectangle.
#pragma once

#include "PX_View/render/PX_ViewGraphic.h"

#include <vector>

namespace DialKit {

class Probe : public PX_Graphic {
public:
    explicit Probe(PX_ViewMan* viewManager) : PX_Graphic(viewManager, 0) {}
    const char* getTypeName() override { return "probe"; }
    void draw(PX_Context*, const PX_Rect& rect, float value, float, float alpha, PX_Colour*,
              PX_Colour*) override {
        drawings.push_back({rect, value, alpha});
    }
    struct Drawing {
        PX_Rect rect;
        float value, alpha;
    };
    std::vector<Drawing> drawings;
};

} // namespace DialKit
