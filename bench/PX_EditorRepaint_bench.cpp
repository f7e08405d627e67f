// What a user's screen gets when the editor paints: Marlo's product skin (read from
// Marlo/Resources/Scripts/Marlo.txt) over a fresh core, painted by the view manager itself into
// its drawing context, text antialiasing as its preference sets it:
// - BM_FullRepaint/page/percent: the whole editor (`paintAll`) on page 0, 1 or 2 ("mode" Studio,
//   Delay, Flange) at 100 % (920 x 680) or 200 % (1840 x 1360);
// - BM_FirstPaint/page/percent: the same with nothing kept of what earlier paints rasterised (the
//   context's coverage cache off), as the first paint of a page costs;
// - BM_KnobChange/percent: the input gain knob dragged by the mouse to a new value and the view
//   manager's paint of every rectangle that change made dirty (`paint` of the pending ones).
// The yardstick is a warm memcpy of the context's pixels: each round times one paint, then
// kCopies back-to-back copies of the same bytes after one untimed copy, so the two alternate
// under the same machine load. Times are the thread's CPU seconds (a shared machine's other
// programs taking turns on the core do not count); run it pinned to one core (taskset -c N).
// "xCopy" is the median paint over the median copy; "dirty_px" the device pixels a knob change
// repaints (as flushed to the window); "kept_kB" what the context's coverage cache holds for the
// page. The core's user folders go to a temporary HOME.
#include "tests/bridge/BridgeKit.h"

#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tools/marlo-skin/MarloSkin.h"

#include "bench/BenchKit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using BenchKit::median;
using BenchKit::TempHome;

const TempHome home;
const bool kFormattersInstalled = (PX_ProductFormatters::install(), true);

constexpr int kCopies = 8;

// An offscreen context that counts the device pixels the view manager hands to the window.
class CountingContext : public PX_AGG_Context {
public:
    using PX_AGG_Context::PX_AGG_Context;
    void flush(const PX_Rect& rect, bool raw) override {
        flushed += static_cast<double>(rect.w * rect.h * scale * scale);
        PX_AGG_Context::flush(rect, raw);
    }
    double flushed = 0.0;
};

// The view manager of an editor window, painting into an offscreen context of its own.
class PaintingViewMan : public BridgeKit::RecordingViewMan {
public:
    using RecordingViewMan::RecordingViewMan;
    PX_Context* getContext() override { return &context; }
    // What the recording base keeps of every message would grow with every round.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        PX_ViewMan::receive(sender, message, argument, pointer);
    }
    CountingContext context{MarloSkin::kWidth, MarloSkin::kHeight};
};

struct SkinnedEditor : BridgeKit::EditorOf<PaintingViewMan> {
    SkinnedEditor() {
        viewMan->setFolder(PX_ViewMan::kFolderScripts, (home.path + "/").c_str());
        viewMan->setFolder(PX_ViewMan::kFolderSkin, MARLO_SKIN_FILE);
        PX_Rect area{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        viewMan->initialize(&area);
    }
    void set(const char* parameter, float value) {
        viewMan->getViewInterface()->view_setParameter(number("Marlo", parameter), &value);
    }
};

// Rounds of one timed paint and kCopies timed copies; reports both medians and their ratio.
void measure(benchmark::State& state, PX_Context& context, const auto& paint) {
    const size_t bytes =
        static_cast<size_t>(context.getWidth()) * static_cast<size_t>(context.getHeight()) * 4;
    std::vector<unsigned char> copy(bytes);
    std::vector<double> paints, copies;
    for (auto _ : state) {
        double start = BenchKit::threadSeconds();
        paint();
        benchmark::DoNotOptimize(context.getPixels());
        paints.push_back(BenchKit::threadSeconds() - start);
        std::memcpy(copy.data(), context.getPixels(), bytes);
        benchmark::ClobberMemory();
        start = BenchKit::threadSeconds();
        for (int k = 0; k < kCopies; ++k) {
            std::memcpy(copy.data(), context.getPixels(), bytes);
            benchmark::ClobberMemory();
        }
        copies.push_back((BenchKit::threadSeconds() - start) / kCopies);
    }
    const double painted = median(paints), memcopy = median(copies);
    state.counters["paint_ms"] = painted * 1e3;
    state.counters["copy_ms"] = memcopy * 1e3;
    state.counters["xCopy"] = memcopy > 0.0 ? painted / memcopy : 0.0;
}

// Opens the editor at the scale (percent) on the page, everything painted once.
bool open(benchmark::State& state, SkinnedEditor& editor, int64_t page, int64_t percent) {
    if (!editor.viewMan->getRootPane() || editor.number("Marlo", "mode") < 0) {
        state.SkipWithError("the skin did not load");
        return false;
    }
    editor.set("mode", static_cast<float>(page));
    editor.viewMan->setScale(static_cast<float>(percent) / 100.0f);
    editor.viewMan->paint(nullptr);
    editor.viewMan->paintAll();
    return true;
}

void BM_FullRepaint(benchmark::State& state) {
    SkinnedEditor editor;
    if (!open(state, editor, state.range(0), state.range(1))) return;
    PaintingViewMan& viewMan = *editor.viewMan;
    measure(state, viewMan.context, [&] { viewMan.paintAll(); });
    if (const PX_CoverageCache* kept = viewMan.context.getCoverageCache())
        state.counters["kept_kB"] = static_cast<double>(kept->storedBytes()) / 1024.0;
}

void BM_FirstPaint(benchmark::State& state) {
    SkinnedEditor editor;
    if (!open(state, editor, state.range(0), state.range(1))) return;
    PaintingViewMan& viewMan = *editor.viewMan;
    viewMan.context.setCoverageCacheBudget(0);
    measure(state, viewMan.context, [&] { viewMan.paintAll(); });
}

void BM_KnobChange(benchmark::State& state) {
    SkinnedEditor editor;
    if (!open(state, editor, 0, state.range(0))) return;
    PaintingViewMan& viewMan = *editor.viewMan;
    auto* knob = dynamic_cast<PX_ViewControl*>(viewMan.getRootControl()->findByName32("Knob ingain"));
    if (!knob) {
        state.SkipWithError("no knob ingain");
        return;
    }
    // The ticks after opening, as the editor's timer runs them: until they pass, the header's
    // status display holds what opening showed and ignores a parameter's change.
    for (int32_t tick = 0; tick < 20; ++tick) viewMan.idle();
    viewMan.paint(nullptr);
    // The user's hand: a press on the knob, then drags 20 pixels up and back, each followed by
    // the view manager's paint of every rectangle made dirty (the knob, its value below it and
    // the header's status display with the parameter's name and value; the tick's timer chain,
    // which runs whether a knob moved or not, is left out).
    const float s = viewMan.getScale();
    const PX_Rect bounds = knob->getBounds();
    const PX_Point pressed{(bounds.x + bounds.w * 0.5f) * s, (bounds.y + bounds.h * 0.5f) * s};
    viewMan.handleMouseDown(pressed, 0);
    bool up = false;
    const auto change = [&] {
        up = !up;
        viewMan.handleMouseDrag({pressed.x, pressed.y - (up ? 20.0f * s : 0.0f)});
    };
    change();
    if (!viewMan.isRedrawPending()) {
        state.SkipWithError("the knob did not follow the drag");
        return;
    }
    viewMan.context.flushed = 0.0;
    viewMan.paint(nullptr);
    state.counters["dirty_px"] = viewMan.context.flushed;
    measure(state, viewMan.context, [&] {
        change();
        viewMan.paint(nullptr);
    });
    viewMan.handleMouseUp(pressed);
}

BENCHMARK(BM_FullRepaint)
    ->ArgNames({"page", "percent"})
    ->ArgsProduct({{0, 1, 2}, {100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_FirstPaint)
    ->ArgNames({"page", "percent"})
    ->ArgsProduct({{0, 1, 2}, {100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_KnobChange)->ArgName("percent")->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
