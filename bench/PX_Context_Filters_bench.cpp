// The heavier pixel filters on the test scene at the editor's size of 920 x 680 pixels, frames per
// second (items_per_second): the Gaussian blur at three radii (its cost grows with the taps), the
// one-pole blur in all four directions, the edge filter, and a picture compressed into runs and
// painted back.
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewCompressedImageData.h"
#include "tests/rendering/RenderingScene.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int32_t kWidth = 920;
constexpr int32_t kHeight = 680;

// The scene drawn once; each iteration copies it in and runs the filter.
void runOnScene(benchmark::State& state, const std::function<void(PX_Context&)>& filter) {
    auto scene = std::make_unique<PX_Context>();
    scene->setSize(kWidth, kHeight);
    const RenderingScene::Colours colours;
    RenderingScene::draw(*scene, colours, kWidth, kHeight);
    auto context = std::make_unique<PX_Context>();
    context->setSize(kWidth, kHeight);
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * sizeof(PX_Pixel);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(context->getPixels()), scene->getPixels(), bytes);
        filter(*context);
        benchmark::DoNotOptimize(context->getPixels());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}

void BM_GaussianBlur(benchmark::State& state) {
    const auto radius = static_cast<float>(state.range(0));
    runOnScene(state, [radius](PX_Context& c) { c.gaussianBlur(radius); });
}
BENCHMARK(BM_GaussianBlur)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_OnePoleBlur(benchmark::State& state) {
    runOnScene(state, [](PX_Context& c) { c.blur(0.7f, 0.0f); });
}
BENCHMARK(BM_OnePoleBlur)->Unit(benchmark::kMillisecond);

void BM_EdgeFilter(benchmark::State& state) {
    runOnScene(state, [](PX_Context& c) { c.edgeFilter(0.3f); });
}
BENCHMARK(BM_EdgeFilter)->Unit(benchmark::kMillisecond);

void BM_CompressAndPaint(benchmark::State& state) {
    PX_Context target;
    target.setSize(kWidth, kHeight);
    runOnScene(state, [&target](PX_Context& c) {
        PX_ViewCompressedImageData runs;
        runs.compress(&c);
        runs.paint(&target, 0, 0);
    });
}
BENCHMARK(BM_CompressAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
