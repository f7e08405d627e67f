// What the EQ view tests share: a bridge with a fake eight-band "EQ" module (frequencies 0..100, gains
// -24..24, Q/S 0..100, output gain -36..36, read-back meters of each, and an integer "EQ Mode"
// whose value texts name the generic view's layouts, the last one none), two more layout
// parameters (one of eight values, two of them named; one of a thousand; one from 1), and a desk over it with
// a recording menu.
#pragma once

#include "PX_View/editors/PX_EQViewBase.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/DisplayKit.h"

#include <memory>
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
            for (int32_t b = 0; b < 8; ++b) freq[set][b] = add("F" + std::to_string(b) + m, kind, 0, 100, 50);
            for (int32_t b = 0; b < 8; ++b) gain[set][b] = add("G" + std::to_string(b) + m, kind, -24, 24, 0);
            for (int32_t b = 0; b < 8; ++b) q[set][b] = add("Q" + std::to_string(b) + m, kind, 0, 100, 30);
            output[set] = add("Out" + m, kind, -36, 36, 0);
        }
        mode = add("EQ Mode", k_integer, 0, 6, 0);
        texts[mode] = {"4 Peaks",      "LS-Peak-Peak-HS",   "LS-P-P-P-P-HS", "LP-BP-BP-HP",
                       "4 Bandpasses", "Panned Bandpasses", "Tilt"};
        shortMode = add("ShortM", k_integer, 0, 7, 0);
        texts[shortMode] = {"LS-P-P-P-P-HS", "4 Peaks"};
        wideMode = add("WideM", k_integer, 0, 999, 0);
        fromOne = add("FromOne", k_integer, 1, 3, 1);
        texts[fromOne] = {"none", "one", "two", "three"};
    }
    int32_t eq = 0, freq[2][8]{}, gain[2][8]{}, q[2][8]{}, output[2]{}, mode = 0, shortMode = 0, wideMode = 0,
            fromOne = 0;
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
    // Binds bands 0 to bands - 1 of the view (values to the values, " M" ports to the meters), the
    // output gains and "EQ Mode" to the parameter `mode` (-1: the kit's "EQ Mode").
    void bindAll(PX_EQViewBase* view, int32_t bands, int32_t mode = -1) {
        auto& b = eqBridge;
        for (int32_t set = 0; set < 2; ++set) {
            const int32_t base = view->valuePorts() * set;
            for (int32_t band = 0; band < bands; ++band) {
                bind(view, base + band, b.freq[set][band]);
                bind(view, base + view->gainPort(band), b.gain[set][band]);
                bind(view, base + view->qPort(band), b.q[set][band]);
            }
            bind(view, base + view->outputPort(), b.output[set]);
        }
        bind(view, view->modePort(), mode < 0 ? b.mode : mode);
    }
    // A plain 10 x 10 handle graphic in graphic slots 1 to count, the last one red.
    void handles(PX_ViewControl* view, int32_t count) {
        for (int32_t slot = 1; slot <= count; ++slot) {
            auto* handle = new Handle(viewMan.get(), slot == count ? 0xFF4040FFu : 0xE0E0E0FFu);
            viewMan->addGraphic(handle);
            view->setGraphic(handle, slot);
        }
    }
    void set(PX_ViewControl* view, int32_t port, float value) { view->setParameterValue(port, &value); }
    // The drawing tests' face: slots 0 to 3 ("Background", "Border", "Value", "Meter").
    void dress(PX_ViewControl* view) {
        if (!face[0]) {
            const uint32_t rgba[] = {0x182028FFu, 0x8090A0FFu, 0xFFC040FFu, 0x40C0FFFFu};
            for (int32_t i = 0; i < 4; ++i) face[i] = colour(("eqFace" + std::to_string(i)).c_str(), rgba[i]);
        }
        for (int32_t i = 0; i < 4; ++i) view->setColour(face[i], i);
    }
    // A light canvas for the drawing tests.
    static std::unique_ptr<PX_AGG_Context> canvas(int32_t width, int32_t height) {
        auto context = std::make_unique<PX_AGG_Context>(width, height);
        context->setPaintColour(0xF0F0F0FFu);
        context->fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)});
        return context;
    }
    // The texts of the run-time menu a right click away from every handle opens.
    std::vector<std::string> menuOf(PX_ViewControl* view) {
        viewMan->items.clear();
        view->mouseDown({100, 110}, PX_Modifier::kRightButton);
        return itemTexts();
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
    PX_Colour* face[4] = {};
};

} // namespace EQKit
