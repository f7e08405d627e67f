// What the data graph tests share: a bridge with a module "Graph" whose complex parameters carry
// the records (an oscilloscope trace, graph values, a spectrum, points, a curve set and its axis
// configuration, and blocks of the wrong size), a view manager that makes AGG images and records
// menus and preferences, a desk that makes graphs outside edit mode and visible, and pictures of
// a graph drawn on a light canvas.
#pragma once

#include "PX_View/editors/PX_GraphControl.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/ContainerKit.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace GraphKit {

constexpr uint32_t kRaw = k_complex | 0x100;
constexpr uint32_t kPairs = k_complex | 0x700;

class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        graph = addModule("Graph", "Graph: Data");
        const auto add = [&](const char* name, uint32_t kind, float size, uint32_t flags = 0) {
            return addParameter(graph, ParameterInfo(name, name, kind, 0, size, 0, "").withFlags(flags));
        };
        trace = add("Trace", kRaw, 512);
        shortTrace = add("ShortT", kRaw, 100);
        values = add("Values", kRaw, 8 + 4 * 16);
        spectrum = add("Spctrm", k_complex, 8200);
        smallSpectrum = add("Spec4k", k_complex, 4096);
        points = add("Points", kPairs, 64);
        manyPoints = add("ManyPts", kPairs, 8 * 1100);
        curves = add("Curves", k_complex, 8, PX_ParamFlag::NotInState | PX_ParamFlag::NotInPreset);
        storedCurves = add("Stored", k_complex, 8, PX_ParamFlag::NotInState);
        config = add("Config", k_complex, 24);
        update = addParameter(graph, ParameterInfo("Update", "Update", k_meter, 0, 1, 0, ""));
        meter = addParameter(graph, ParameterInfo("Meter", "Meter", k_meter, -200, 40, -12, ""));
        blur = addParameter(graph, ParameterInfo("Blur", "Blur", k_float, 0, 100, 0, ""));
        wideBlur = addParameter(graph, ParameterInfo("WBlur", "Wide Blur", k_float, 0, 8200, 0, ""));
    }
    template <typename T>
    void put(int32_t index, const std::vector<T>& data) {
        setBlock(index, data.data(), data.size() * sizeof(T));
    }
    // Sets a plain value as the audio side would.
    void arrive(int32_t index, float value) { *const_cast<float*>(getParameterValueAddress(index)) = value; }

    int32_t graph, trace, shortTrace, values, spectrum, smallSpectrum, points, manyPoints, curves,
        storedCurves, config, update, meter, blur, wideBlur;
};

// The container kit's recording view manager, making AGG images.
class ViewMan : public ContainerKit::ContainerViewMan {
public:
    using ContainerKit::ContainerViewMan::ContainerViewMan;
    PX_Context* createContext(const PX_Rect* rect) override { return GuiKit::makeAggContext(rect); }
};

struct Desk {
    Desk() {
        viewMan = std::make_unique<ViewMan>(&bridge);
        viewMan->registerBuiltIns();
        viewMan->setMenuPresenter(&presenter);
        bridge.initialize(viewMan.get());
    }
    ~Desk() { viewMan.reset(); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // A graph of the registered type, top level, outside edit mode and visible.
    template <typename Graph>
    Graph* make(const char* type, PX_Rect rect) {
        auto* made = dynamic_cast<Graph*>(viewMan->createControl(type, &rect));
        BOOST_TEST_REQUIRE(made);
        made->setEditMode(false, false);
        viewMan->registerControl(made, false);
        made->visible = true;
        return made;
    }
    // A graph made here (a test's own subclass), treated as make treats one.
    template <typename Graph>
    Graph* adopt(Graph* made) {
        made->setEditMode(false, false);
        viewMan->registerControl(made, false);
        made->visible = true;
        return made;
    }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        control->connectParameterPort(control->getPort(port), bridge.getParameterInfo(number, false));
    }
    PX_Colour* colour(const char* colourName, uint32_t rgba) {
        auto* made = new PX_Colour(viewMan.get(), colourName, rgba);
        viewMan->addColour(made);
        return made;
    }
    // The texts of the menu a right click opens, with "*" after a checked one.
    std::vector<std::string> menuOf(PX_ViewControl* control) {
        viewMan->items.clear();
        control->mouseDown({1, 1}, PX_Modifier::kRightButton);
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items)
            texts.push_back(item.text + ((item.flags & PX_MenuFlag::kChecked) ? "*" : ""));
        return texts;
    }
    bool choose(PX_ViewControl* control, const std::string& text) {
        menuOf(control);
        for (const auto& entry : viewMan->items)
            if (entry.text == text) {
                PX_MenuItem record;
                record.value = entry.value;
                return control->performMenuCommand({}, 0, 1, &record);
            }
        BOOST_FAIL("no menu item " + text);
        return false;
    }
    // The control drawn on a light canvas of its own size plus a margin, pinned as a picture.
    void picture(const std::string& name, PX_ViewControl* control, int32_t width, int32_t height) {
        PX_AGG_Context canvas(width, height);
        canvas.setPaintColour(0xF4F4F0FFu);
        canvas.fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)});
        control->draw(&canvas);
        GuiKit::checkGoldenPicture(name, canvas);
    }

    Bridge bridge;
    ContainerKit::ChoosingPresenter presenter;
    std::unique_ptr<ViewMan> viewMan;
};

} // namespace GraphKit
