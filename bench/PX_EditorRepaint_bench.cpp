// What a user waits for when the editor paints: Marlo's product skin over a fresh core, drawn whole
// at 100 % (920 x 680) and 200 % (1840 x 1360), and a knob turn's repaint (the knob's dirty
// rectangle only, after a new value), each painted as the view manager paints a piece (the root's
// tree under the piece's clip). Each iteration also copies a buffer of the same size with
// memcpy, in alternation with the paint, so that "xCopy" (median paint / median copy) compares the
// two under the same machine load. The core's user folders go to a temporary HOME.
#include "tests/bridge/BridgeKit.h"

#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tools/marlo-skin/MarloSkin.h"

#include "bench/BenchKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using BenchKit::median;
using BenchKit::TempHome;

const TempHome home;
const bool kFormattersInstalled = (PX_ProductFormatters::install(), true);

struct SkinnedEditor : BridgeKit::Editor {
    SkinnedEditor() {
        viewMan->setFolder(PX_ViewMan::kFolderScripts, (home.path + "/").c_str());
        viewMan->setFolder(PX_ViewMan::kFolderSkin, MARLO_SKIN_FILE);
        PX_Rect area{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        viewMan->initialize(&area);
    }
};

// Paints `dirty` (null: everything) of the skin at the scale, alternating with a memcpy of the
// whole buffer; reports both medians and their ratio.
void paintSkin(benchmark::State& state, float scale, bool knobTurn) {
    SkinnedEditor editor;
    PX_ViewControl* root = editor.viewMan->getRootControl();
    if (!root) {
        state.SkipWithError("the skin did not load");
        return;
    }
    PX_AGG_Context context(MarloSkin::kWidth, MarloSkin::kHeight);
    context.setScale(scale, MarloSkin::kWidth * scale, MarloSkin::kHeight * scale);
    const PX_Rect all{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
    PX_Rect dirty = all;
    const int32_t number = editor.number("Marlo", "ingain");
    if (knobTurn) {
        auto* knob = dynamic_cast<PX_ViewControl*>(root->findByName32("Knob ingain"));
        if (!knob || number < 0) {
            state.SkipWithError("no knob ingain");
            return;
        }
        dirty = knob->getBounds();
    }
    const size_t bytes =
        static_cast<size_t>(context.getWidth()) * static_cast<size_t>(context.getHeight()) * 4;
    std::vector<unsigned char> copy(bytes);
    // As the view manager paints a piece: the tree under the piece's clip.
    const auto paint = [&](const PX_Rect& piece) {
        context.pushClip();
        context.clipRect(piece);
        root->drawInRect(&context, &piece, true, true, true);
        context.popClip();
    };
    paint(all);
    std::vector<double> paints, copies;
    float value = 0.0f;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), context.getPixels(), bytes);
        benchmark::ClobberMemory();
        copies.push_back(BenchKit::secondsSince(start));
        start = std::chrono::steady_clock::now();
        if (knobTurn) {
            value = value > 0.5f ? 0.25f : 0.75f;
            editor.viewMan->getViewInterface()->view_setParameter(number, &value);
        } else {
            context.setPaintColour(0xFFFFFFFFu);
            context.fillRect(all);
        }
        paint(dirty);
        benchmark::DoNotOptimize(context.getPixels());
        paints.push_back(BenchKit::secondsSince(start));
    }
    const double painted = median(paints), memcopy = median(copies);
    state.counters["paint_ms"] = painted * 1e3;
    state.counters["copy_ms"] = memcopy * 1e3;
    state.counters["xCopy"] = memcopy > 0.0 ? painted / memcopy : 0.0;
}

void BM_FullRepaint100(benchmark::State& state) {
    paintSkin(state, 1.0f, false);
}
void BM_FullRepaint200(benchmark::State& state) {
    paintSkin(state, 2.0f, false);
}
void BM_KnobTurn100(benchmark::State& state) {
    paintSkin(state, 1.0f, true);
}

BENCHMARK(BM_FullRepaint100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FullRepaint200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KnobTurn100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
