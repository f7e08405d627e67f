// What the scale curve and step editor tests share: a bridge with a module "Seq" of fake complex
// parameters (the product has none): a 16-byte scale record, a 24-byte one, a 64-byte step block
// (16 steps), a 1024-byte one, a 12-byte one, the list "NumSteps" (maximum 17), a plain count, a step
// mode, meters for the playing step, the wave mode and the wave value, and a meter of no range; an
// editor with a 600 x 600 root pane whose menus a test answers by item value.
#pragma once

#include "tests/gui/ContainerKit.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace StepKit {

class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        seq = addModule("Seq", "Seq: Sequencer");
        scale = addParameter(seq, ParameterInfo("Scale", "Key Scale", 0x304, 0, 16, 0, ""));
        scale24 = addParameter(seq, ParameterInfo("Scale24", "Wide Scale", 0x304, 0, 24, 0, ""));
        steps = addParameter(seq, ParameterInfo("Steps", "Step Data", 0x104, 0, 64, 0, ""));
        longSteps = addParameter(seq, ParameterInfo("Long", "Long Steps", 0x104, 0, 1024, 0, ""));
        shortSteps = addParameter(seq, ParameterInfo("Short", "Short Steps", 0x104, 0, 12, 0, ""));
        numSteps = addParameter(seq, ParameterInfo("NumStep", "NumSteps", k_integer, 0, 17, 11, ""));
        count = addParameter(seq, ParameterInfo("Count", "Count", k_integer, 0, 300, 16, ""));
        stepMode = addParameter(seq, ParameterInfo("Mode", "Step Mode", k_integer, 0, 3, 2, ""));
        meter = addParameter(seq, ParameterInfo("Meter", "Position", k_meter, 0, 127, 0, ""));
        waveMode = addParameter(seq, ParameterInfo("WaveMod", "Wave Mode", k_meter, 0, 1, 1, ""));
        waveVal = addParameter(seq, ParameterInfo("WaveVal", "Wave Value", k_meter, -1, 1, 0, ""));
        flat = addParameter(seq, ParameterInfo("Flat", "Flat", k_meter, 0.5f, 0.5f, 0.5f, ""));
    }
    // The audio side (a preset, the host's state) sets a value or a block: every bound port hears.
    void arrive(int32_t index, float v) {
        const float* at = getParameterValueAddress(index);
        *const_cast<float*>(at) = v;
        extern_setParameter(index, at, false);
    }
    void arriveBlock(int32_t index, const void* data, std::size_t size) {
        setBlock(index, data, size);
        extern_setParameter(index, getParameterValueAddress(index), false);
    }
    const ParameterInfo* info(int32_t index) { return getParameterInfo(index, false); }
    // The block's floats.
    std::vector<float> floats(int32_t index) const {
        std::vector<float> out(block(index).size() / 4);
        std::memcpy(out.data(), block(index).data(), out.size() * 4);
        return out;
    }
    int32_t blockWrites(int32_t index) const {
        int32_t k = 0;
        for (const Write& w : writes) k += w.index == index ? 1 : 0;
        return k;
    }

    int32_t seq, scale, scale24, steps, longSteps, shortSteps, numSteps, count, stepMode, meter, waveMode,
        waveVal, flat;
};

// Chooses the item of that value in the next menu (0: none), and keeps the menu's items.
class ValuePresenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        shown.clear();
        int32_t chosen = 0;
        for (int32_t i = 1; i <= count; ++i) {
            shown.push_back(items[i]);
            if (choice != 0 && items[i].value == choice && chosen == 0) chosen = i;
        }
        choice = 0;
        return chosen;
    }
    int32_t choice = 0;
    std::vector<PX_MenuItem> shown;
};

struct Desk : ContainerKit::Desk {
    Desk() : ContainerKit::Desk(&seqBridge) {
        open();
        seqBridge.initialize(viewMan.get());
        viewMan->setMenuPresenter(&menus);
    }
    ~Desk() { viewMan.reset(); }
    void bind(PX_ViewControl* control, int32_t port, int32_t parameter) {
        control->connectParameterPort(control->getPort(port), seqBridge.info(parameter));
    }
    // A press, drags through the points and a release, through the view manager.
    void gesture(PX_Point press, const std::vector<PX_Point>& drags, int32_t modifiers = 0) {
        viewMan->handleMouseDown(press, modifiers);
        for (const PX_Point& p : drags) viewMan->handleMouseDrag(p);
        viewMan->handleMouseUp(drags.empty() ? press : drags.back());
    }
    std::string status(int32_t field) {
        const PX_StatusRecord* record = viewMan->getStatusRecord(0);
        return field == 0 ? record->title : record->detail;
    }
    Bridge seqBridge;
    ValuePresenter menus;
};

} // namespace StepKit
