// What the EQ view tests share: a bridge with a fake "EQ" module (frequencies 0..100, gains
// -24..24, Q/S 0..100, output gain -36..36, read-back meters of each, and an integer "EQ Mode"
// whose value texts name layouts), and a desk over it with a recording menu.
#pragma once

#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/DisplayKit.h"

#include <string>
#include <vector>

namespace EQKit {

// A handle graphic of 10 x 10 pixels that fills its rectangle with its colour.
class Handle : public PX_Graphic {
public:
    Handle(PX_ViewMan* viewManager, uint32_t rgba) : PX_Graphic(viewManager, 0), rgba(rgba) {
        setWidth(10);
        setHeight(10);
    }
    const char* getTypeName() override { return "handle"; }
    void draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour*,
              PX_Colour*) override {
        context->setPaintColour(rgba);
        context->fillRect({rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2});
    }
    uint32_t rgba;
};

class EQBridge : public DisplayKit::DisplayBridge {
public:
    EQBridge() {
        eq = addModule("EQ", "Equaliser");
        const auto add = [&](const std::string& name, int32_t kind, float lo, float hi, float initial) {
            return addParameter(eq, ParameterInfo(name.c_str(), name.c_str(), kind, lo, hi, initial, ""));
        };
        for (int32_t set = 0; set < 2; ++set) {
            const int32_t kind = set == 0 ? k_float : k_meter;
            const std::string m = set == 0 ? "" : " M";
            for (int32_t b = 0; b < 6; ++b) freq[set][b] = add("F" + std::to_string(b) + m, kind, 0, 100, 50);
            for (int32_t b = 0; b < 6; ++b) gain[set][b] = add("G" + std::to_string(b) + m, kind, -24, 24, 0);
            for (int32_t b = 0; b < 6; ++b) q[set][b] = add("Q" + std::to_string(b) + m, kind, 0, 100, 30);
            output[set] = add("Out" + m, kind, -36, 36, 0);
        }
        mode = add("EQ Mode", k_integer, 0, 4, 0);
    }
    int32_t eq = 0, freq[2][6]{}, gain[2][6]{}, q[2][6]{}, output[2]{}, mode = 0;
};

struct Desk : ContainerKit::Desk {
    Desk() : ContainerKit::Desk(&eqBridge) {
        open();
        eqBridge.initialize(viewMan.get());
    }
    ~Desk() { viewMan.reset(); }
    const ParameterInfo* info(int32_t number) { return eqBridge.getParameterInfo(number, false); }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        control->connectParameterPort(control->getPort(port), info(number));
    }
    std::vector<std::string> itemTexts() const {
        std::vector<std::string> out;
        for (const auto& item : viewMan->items) out.push_back(item.text);
        return out;
    }
    bool choose(PX_ViewControl* control, const std::string& text) {
        for (const auto& entry : viewMan->items)
            if (entry.text == text) {
                PX_MenuItem record;
                record.value = entry.value;
                record.target = entry.target;
                return control->performMenuCommand({}, 0, 1, &record);
            }
        BOOST_FAIL("no menu item " + text);
        return false;
    }
    EQBridge eqBridge;
};

} // namespace EQKit
