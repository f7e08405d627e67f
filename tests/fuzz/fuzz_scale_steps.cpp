// Fuzz target of the scale curve and the step editor as presets and host state feed them: the
// input's first 16 bytes (zero-padded) are the scale record, the next 512 the step data, each
// delivered to a control bound to a parameter of exactly that size. Every further 4 bytes are an
// event (kind, x, y, modifiers): a press, drag or release on either control, a right-button press
// whose menu item the event picks, a value on one of the step editor's ports (the step count as a
// list, the step mode, the meters), a timer tick; both controls are drawn after them. Properties:
// the record keeps bit 7 of every byte clear, the step editor shows 1 to 128 steps, every step value
// stays a number in -1..1 and the workbench fits its arrays.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_GenericStep.h"
#include "PX_View/controls/PX_View_Scale4.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr const char* kName = "scale_steps";
constexpr size_t kScaleBytes = 16;
constexpr size_t kStepBytes = 512;
enum Parameter : int32_t { kScale = 0, kSteps, kNumSteps, kStepMode, kMeter, kWaveMode, kWaveVal, kCount };

// The seven parameters of one module: the two blocks and five values; every write is kept.
class StepBridge : public PX_View_Interface {
public:
    StepBridge() {
        for (int32_t i = 0; i < kCount; ++i) infos[i].ParamID = i;
    }
    ParameterInfo* getParameterInfo(int32_t index, bool) override {
        return index >= 0 && index < kCount ? &infos[index] : nullptr;
    }
    int32_t getNumParameters(bool) override { return kCount; }
    int32_t getNumParameterGroups() override { return 0; }
    const float* getParameterValueAddress(int32_t index) override {
        if (index == kScale) return scale.data();
        if (index == kSteps) return steps.data();
        return index > kSteps && index < kCount ? &values[index] : nullptr;
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (!value) return;
        if (index == kScale) std::memcpy(scale.data(), value, kScaleBytes);
        if (index == kSteps) std::memcpy(steps.data(), value, kStepBytes);
        if (index > kSteps && index < kCount) values[index] = *value;
        PX_View_Interface::view_setParameter(index, value);
    }
    // A value as the audio side sets it: every bound port hears.
    void arrive(int32_t index, float v) {
        values[index] = v;
        extern_setParameter(index, &values[index], false);
    }
    ParameterInfo infos[kCount] = {
        {"Scale", "Scale", 0x304, 0, kScaleBytes, 0, ""},  {"Steps", "Steps", 0x104, 0, kStepBytes, 0, ""},
        {"NumStep", "NumSteps", k_integer, 0, 17, 11, ""}, {"Mode", "Step Mode", k_integer, 0, 3, 2, ""},
        {"Meter", "Position", k_meter, 0, 127, 0, ""},     {"WaveMod", "Wave Mode", k_meter, 0, 1, 1, ""},
        {"WaveVal", "Wave Value", k_meter, -1, 1, 0, ""}};
    std::vector<float> scale = std::vector<float>(kScaleBytes / 4, 0.0f);
    std::vector<float> steps = std::vector<float>(kStepBytes / 4, 0.0f);
    float values[kCount] = {0, 0, 11, 2, 0, 1, 0};
};

// Picks the menu item the event named (0: none).
class PickingPresenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem*, int32_t count, PX_Point, int32_t) override {
        return count > 0 ? pick % (count + 1) : 0;
    }
    int32_t pick = 0;
};

struct Editor {
    Editor() : viewMan(&bridge) {
        viewMan.registerBuiltIns();
        viewMan.setMenuPresenter(&presenter);
        const PX_Rect area{0, 0, 300, 200};
        root = viewMan.createControl("Pane", &area);
        viewMan.registerControl(root, false);
        root->setEditMode(false, false);
        const PX_Rect stepArea{0, 0, 138, 50};
        step = dynamic_cast<PX_View_GenericStep*>(viewMan.createControl("GenericStep", &stepArea));
        const PX_Rect scaleArea{150, 0, 100, 68};
        scale = dynamic_cast<PX_View_Scale4*>(viewMan.createControl("Scale4", &scaleArea));
        for (PX_ViewControl* control :
             {static_cast<PX_ViewControl*>(step), static_cast<PX_ViewControl*>(scale)}) {
            root->addControl(control, -1, false);
            control->setEditMode(false, false);
            const uint32_t rgba[] = {0x102030FFu, 0x808080FFu, 0xFFFFFFFFu, 0x40A0E0FFu,
                                     0x000000FFu, 0xFF6040FFu, 0x60FF60FFu};
            for (int32_t slot = 0; slot < 7; ++slot) {
                auto* colour = new PX_Colour(&viewMan, "fuzz", rgba[slot]);
                viewMan.addColour(colour);
                control->setColour(colour, slot);
            }
        }
        bridge.initialize(&viewMan);
        scale->connectParameterPort(scale->getPort(0), &bridge.infos[kScale]);
        scale->connectParameterPort(scale->getPort(1), &bridge.infos[kMeter]);
        const int32_t stepParameters[] = {kSteps, kMeter, kNumSteps, kStepMode, kWaveMode, kWaveVal};
        for (int32_t port = 0; port < 6; ++port)
            step->connectParameterPort(step->getPort(port), &bridge.infos[stepParameters[port]]);
    }
    StepBridge bridge;
    PickingPresenter presenter;
    PX_ViewMan viewMan;
    PX_ViewControl* root = nullptr;
    PX_View_GenericStep* step = nullptr;
    PX_View_Scale4* scale = nullptr;
};

// One editor for the process; each input starts from the controls the last one left.
Editor& editor() {
    static Editor* made = new Editor();
    return *made;
}

void checkControls(const Editor& e) {
    const PX_ScaleRecord& record = e.scale->getRecord();
    for (const uint32_t word :
         {record.keyPositions, record.keyLevels, record.velocityPositions, record.velocityLevels})
        FuzzSupport::check((word & 0x80808080u) == 0, kName, "scale bytes stay 7-bit");
    const PX_View_GenericStep& step = *e.step;
    FuzzSupport::check(step.n >= 1 && step.n <= PX_View_GenericStep::kMaxSteps, kName, "1 to 128 steps");
    for (const float v : step.steps)
        FuzzSupport::check(v >= -1.0f && v <= 1.0f, kName, "steps are numbers in -1..1");
    FuzzSupport::check(step.workbench.count >= 0 && step.workbench.count <= PX_View_GenericStep::kMaxSteps,
                       kName, "the workbench fits its arrays");
}

} // namespace

PX_FUZZ_TARGET(scale_steps) {
    FuzzSupport::prepareProcess();
    Editor& e = editor();
    StepBridge& bridge = e.bridge;
    e.step->bounds = {0, 0, 138, 50};

    // The blocks as presets deliver them: the input first, zeros after.
    std::vector<uint8_t> scaleBlock(kScaleBytes, 0), stepBlock(kStepBytes, 0);
    std::memcpy(scaleBlock.data(), data, std::min(size, kScaleBytes));
    if (size > kScaleBytes)
        std::memcpy(stepBlock.data(), data + kScaleBytes, std::min(size - kScaleBytes, kStepBytes));
    std::memcpy(bridge.scale.data(), scaleBlock.data(), kScaleBytes);
    std::memcpy(bridge.steps.data(), stepBlock.data(), kStepBytes);
    bridge.extern_setParameter(kScale, bridge.scale.data(), false);
    bridge.extern_setParameter(kSteps, bridge.steps.data(), false);
    checkControls(e);

    const int32_t ports[] = {kSteps, kMeter, kNumSteps, kStepMode, kWaveMode, kWaveVal};
    for (size_t at = kScaleBytes + kStepBytes; at + 4 <= size; at += 4) {
        PX_ViewControl* target = (data[at] & 0x80) != 0 ? static_cast<PX_ViewControl*>(e.scale) : e.step;
        const PX_Point point{static_cast<float>(data[at + 1]) + target->bounds.x - 10.0f,
                             static_cast<float>(data[at + 2]) - 10.0f};
        const int32_t modifiers = data[at + 3] & 0x0F;
        switch (data[at] & 7) {
        case 0:
            target->handleMouseDown(point, modifiers & ~PX_Modifier::kRightButton);
            break;
        case 1:
            target->handleMouseDrag(point);
            break;
        case 2:
            target->handleMouseUp(point);
            break;
        case 3:
            e.presenter.pick = data[at + 3];
            target->handleMouseDown(point, PX_Modifier::kRightButton);
            break;
        case 4: {
            // A value on a port: a signed eighth of the byte, 0x80 no number.
            const int32_t parameter = ports[data[at + 1] % 6];
            const auto raw = static_cast<int8_t>(data[at + 2]);
            const float v =
                raw == -128 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(raw) / 8.0f;
            if (parameter == kSteps)
                e.step->setParameterValue(PX_View_GenericStep::kStepsPort, bridge.steps.data());
            else
                bridge.arrive(parameter, v);
            break;
        }
        case 5:
            e.step->timer();
            break;
        case 6:
            e.presenter.pick = data[at + 3];
            e.scale->buildEditMenu(point, true);
            break;
        default:
            e.step->bounds.w = static_cast<float>(data[at + 1]);
            e.step->bounds.h = static_cast<float>(data[at + 2]);
            break;
        }
        checkControls(e);
    }

    static PX_AGG_Context* context = new PX_AGG_Context(300, 80);
    FuzzSupport::resetContext(*context, 300, 80);
    e.step->draw(context);
    e.scale->draw(context);
    checkControls(e);
    // The history would keep growing over the first inputs, each then scanned for leaks.
    e.viewMan.closeUndoGroup();
    e.viewMan.flushUndoHistory();
    return 0;
}
