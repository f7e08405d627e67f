// What the patch-wire tests share: a bridge with a modulation module (integer destinations whose
// value texts name the sources, and the two 16384-byte text parameters "WireSequence" and
// "WireColorMap"), an editor of a 600 x 400 root pane with a preference store of its own and a
// scripted popup menu, jacks made on it, and a mouse that presses, drags and releases through the
// controls' gesture entries.
#pragma once

#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/editors/PX_View_Wires.h"
#include "PX_View/editors/PX_WirePainter.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace WireKit {

constexpr int32_t kWireTextSize = 16384;

class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        modulation = addModule("Mod", "Modulation");
        for (int32_t i = 0; i < 4; ++i) {
            const std::string longName = "Wire Dest " + std::to_string(i + 1);
            destinations[i] =
                addParameter(modulation, ParameterInfo(("D" + std::to_string(i + 1)).c_str(),
                                                       longName.c_str(), k_integer, 0, 3, 0, ""));
            setValueTexts(destinations[i], {"none", "LFO 1", "LFO 2", "Env"});
        }
        wide = addParameter(modulation, ParameterInfo("Wide", "Wide Dest", k_integer, 0, 100000, 0, ""));
        twentyOne = addParameter(modulation, ParameterInfo("T21", "Twenty One", k_integer, 0, 20, 0, ""));
        twentyTwo = addParameter(modulation, ParameterInfo("T22", "Twenty Two", k_integer, 0, 21, 0, ""));
        level = addParameter(modulation, ParameterInfo("Level", "Level", k_float, 0, 1, 0, ""));
        const uint32_t text = PX_ComplexType::kText;
        sequence =
            addParameter(modulation, ParameterInfo("WSeq", "WireSequence", text, 0, kWireTextSize, 0, ""));
        colourMap =
            addParameter(modulation, ParameterInfo("WCol", "WireColorMap", text, 0, kWireTextSize, 0, ""));
    }
    const ParameterInfo* info(int32_t index) { return getParameterInfo(index, false); }
    int32_t modulation = 0, wide = 0, twentyOne = 0, twentyTwo = 0, level = 0, sequence = 0, colourMap = 0;
    int32_t destinations[4] = {};
};

// A popup that keeps the items it showed and chooses the first of the text asked for.
class Presenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        shown.clear();
        int32_t chosen = 0;
        for (int32_t i = 1; i <= count; ++i) {
            shown.push_back({items[i].text ? items[i].text : "", items[i].value, items[i].flags});
            if (!chosen && items[i].text && choice == items[i].text) chosen = i;
        }
        choice.clear();
        return chosen;
    }
    struct Item {
        std::string text;
        int32_t value;
        uint32_t flags;
    };
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Item& item : shown) out.push_back(item.text);
        return out;
    }
    std::string choice;
    std::vector<Item> shown;
};

// The editor's preference store as a map.
class ViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t,
                       bool) override {
        preferences[std::string(section) + "/" + key + "/" + std::to_string(id)] = value;
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override {
        const auto found = preferences.find(std::string(section) + "/" + key + "/" + std::to_string(id));
        return found == preferences.end() ? nullptr : found->second.c_str();
    }
    std::map<std::string, std::string> preferences;
};

struct Desk {
    Desk() {
        viewMan = std::make_unique<ViewMan>(&bridge);
        viewMan->registerBuiltIns();
        viewMan->setMenuPresenter(&presenter);
        const PX_Rect area{0, 0, 600, 400};
        root = dynamic_cast<PX_View_Pane*>(viewMan->createControl("Pane", &area));
        root->setName("root");
        root->setEditMode(false, false);
        viewMan->registerControl(root, false);
        bridge.initialize(viewMan.get());
        PX_View_WireIn::style() = PX_WireStyle{};
    }
    ~Desk() { viewMan.reset(); }

    PX_View_WireOut* out(const char* source, PX_Rect rect) {
        auto* jack = dynamic_cast<PX_View_WireOut*>(viewMan->createControl("Wire Out", &rect));
        BOOST_TEST_REQUIRE(jack);
        jack->setEditMode(false, false);
        jack->setName((std::string("Wire@") + source).c_str());
        root->addControl(jack, -1, false);
        return jack;
    }
    // A Wire In bound to the destination parameter (none: unbound).
    PX_View_WireIn* in(int32_t parameter, PX_Rect rect) {
        auto* wire = dynamic_cast<PX_View_WireIn*>(viewMan->createControl("Wire In", &rect));
        BOOST_TEST_REQUIRE(wire);
        wire->setEditMode(false, false);
        root->addControl(wire, -1, false);
        if (parameter >= 0) bind(wire, 0, parameter);
        return wire;
    }
    void bind(PX_ViewControl* control, int32_t port, int32_t parameter) {
        control->connectParameterPort(control->getPort(port), bridge.info(parameter));
    }
    // The boss: a Wire In with the two text ports bound too.
    PX_View_WireIn* boss(int32_t parameter, PX_Rect rect) {
        PX_View_WireIn* wire = in(parameter, rect);
        bind(wire, 1, bridge.sequence);
        bind(wire, 2, bridge.colourMap);
        return wire;
    }
    // The skin finished loading.
    void loaded() { root->broadcast(0, PX_ViewMsg::kViewInitialized, 0, nullptr); }
    // A press, a drag through the points and a release at the last one.
    void drag(PX_ViewControl* from, std::vector<PX_Point> points, int32_t modifiers = 0) {
        const PX_Rect b = from->getBounds();
        const PX_Point start{b.x + b.w / 2, b.y + b.h / 2};
        if (!from->handleMouseDown(start, modifiers)) return;
        for (const PX_Point& p : points) from->handleMouseDrag(p);
        from->handleMouseUp(points.empty() ? start : points.back());
    }
    void click(PX_ViewControl* control, int32_t modifiers = 0) { drag(control, {}, modifiers); }
    int32_t overlayIndex(const PX_ViewControl* control) const { return viewMan->findOverlay(control); }

    Bridge bridge;
    Presenter presenter;
    std::unique_ptr<ViewMan> viewMan;
    PX_View_Pane* root = nullptr;
};

// Waits until the paint thread has drawn the wire's picture (at most a few seconds).
inline bool waitForCache(PX_View_WireIn* wire) {
    for (int i = 0; i < 500; ++i) {
        if (!wire->isCachePending() && wire->getCache().hasContent()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace WireKit
