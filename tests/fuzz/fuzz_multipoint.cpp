// Fuzz target of the multipoint wave editor's records as presets and host state deliver them: the
// input's first 8196 bytes (zero-padded) are a "Curve" block, the next 8192 a "Wavetables" block,
// each handed to an editor bound to parameters of exactly those sizes; a further byte picks the
// mode and a float the "Select" value. Then the editor is drawn, every wave rendered and previewed
// at a count taken from the input. Properties: a curve is taken only with 1 to 32 points and values
// within the editor's largest magnitude, a refused one leaves the editor's record as it was, and the
// renderings and previews stay finite.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_View_Multipoint.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kName = "multipoint";
constexpr size_t kCurveBytes = sizeof(PX_MultipointCurve);
constexpr size_t kSampleBytes = PX_View_Multipoint::kSampleBytes;

// "Curve", "Wavetables", "Select" and "Mode" of one module; the blocks written back are kept.
class WaveBridge : public PX_View_Interface {
public:
    ParameterInfo* getParameterInfo(int32_t index, bool) override {
        return index >= 0 && index < 4 ? &infos[index] : nullptr;
    }
    int32_t getNumParameters(bool) override { return 4; }
    int32_t getNumParameterGroups() override { return 0; }
    const float* getParameterValueAddress(int32_t index) override {
        switch (index) {
        case 0:
            return curve.data();
        case 1:
            return samples.data();
        default:
            return index >= 0 && index < 4 ? &values[index] : nullptr;
        }
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (!value) return;
        if (index == 0) std::memcpy(curve.data(), value, kCurveBytes);
        if (index == 1) std::memcpy(samples.data(), value, kSampleBytes);
        if (index >= 2 && index < 4) values[index] = *value;
    }
    ParameterInfo infos[4] = {{"Curve", "Curve", 0x204, 0, static_cast<float>(kCurveBytes), 0, ""},
                              {"Tables", "Wavetables", 0x404, 0, static_cast<float>(kSampleBytes), 0, ""},
                              {"Select", "Select", k_float, 0, 15, 0, ""},
                              {"Mode", "Mode", k_integer, 0, 3, 0, ""}};
    std::vector<float> curve = std::vector<float>(kCurveBytes / 4, 0.0f);
    std::vector<float> samples = std::vector<float>(kSampleBytes / 4, 0.0f);
    float values[4] = {};
};

struct Editor {
    Editor() : viewMan(&bridge) {
        viewMan.registerBuiltIns();
        for (int32_t i = 0; i < 4; ++i) bridge.infos[i].ParamID = i;
        const PX_Rect area{0, 0, 210, 110};
        editor = dynamic_cast<PX_View_Multipoint*>(viewMan.createControl("MultiPoint", &area));
        viewMan.registerControl(editor, false);
        editor->setEditMode(false, false);
        for (int32_t port = 0; port < 4; ++port)
            editor->connectParameterPort(editor->getPort(port), &bridge.infos[port]);
    }
    WaveBridge bridge;
    PX_ViewMan viewMan;
    PX_View_Multipoint* editor = nullptr;
};

// One editor for the process; each input starts from what the last one left.
Editor& editor() {
    static Editor* made = new Editor();
    return *made;
}

bool within(float v) {
    return std::fabs(v) <= PX_View_Multipoint::kLargestValue;
}

bool recordInRange(const PX_MultipointCurve& c) {
    for (size_t i = 0; i < std::size(c.x); ++i)
        if (!within(c.x[i]) || !within(c.level[i]) || !within(c.inCurve[i]) || !within(c.outCurve[i]))
            return false;
    return true;
}
} // namespace

PX_FUZZ_TARGET(multipoint) {
    FuzzSupport::prepareProcess();
    PX_View_Multipoint& wave = *editor().editor;
    const PX_MultipointCurve before = wave.getCurve();

    std::vector<float> block(kCurveBytes / 4 + 1, 0.0f);
    std::memcpy(block.data(), data, std::min(size, kCurveBytes));
    wave.setParameterValue(0, block.data());
    PX_MultipointCurve delivered;
    std::memcpy(&delivered, block.data(), kCurveBytes);
    const bool wellFormed = delivered.count >= 1 && delivered.count <= 32 && recordInRange(delivered);
    FuzzSupport::check(std::memcmp(&wave.getCurve(), wellFormed ? &delivered : &before, kCurveBytes) == 0,
                       kName, "a well-formed curve is taken, a malformed one changes nothing");
    FuzzSupport::check(wave.getCurve().count >= 1 && wave.getCurve().count <= 32, kName,
                       "the count stays 1 to 32");

    std::vector<float> samples(kSampleBytes / 4, 0.0f);
    if (size > kCurveBytes)
        std::memcpy(samples.data(), data + kCurveBytes, std::min(size - kCurveBytes, kSampleBytes));
    wave.setParameterValue(1, samples.data());

    const size_t tail = kCurveBytes + kSampleBytes;
    const float mode = size > tail ? static_cast<float>(data[tail] % 4) : 0.0f;
    wave.setParameterValue(3, &mode);
    const float select = size >= tail + 5 ? FuzzSupport::floatAt(data + tail + 1, 4, 0) : 0.0f;
    wave.setParameterValue(2, &select);

    static PX_AGG_Context* context = new PX_AGG_Context(220, 120);
    FuzzSupport::resetContext(*context, 220, 120);
    wave.draw(context);
    const int32_t count = size > tail + 5 ? static_cast<int32_t>(data[tail + 5]) - 8 : 64;
    for (int32_t w = -1; w <= 16; ++w) {
        const float* rendered = wave.renderWave(w);
        for (int32_t k = 0; k < PX_View_Multipoint::kRenderSize; ++k)
            FuzzSupport::check(std::isfinite(rendered[k]), kName, "renderings stay finite");
        const float* preview = wave.getWavePreview(w, count);
        FuzzSupport::check(std::isfinite(preview[0]), kName, "previews stay finite");
    }
    return 0;
}
