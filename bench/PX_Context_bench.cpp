// The software renderer's polygon fill and stroke on the test scene at the editor's size of
// 920 x 680 pixels: frames per second (items_per_second), for the whole scene and for its fills
// and strokes apart.
#include "PX_View/render/PX_Context.h"
#include "tests/rendering/RenderingScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times frames of the software renderer into one 920 x 680 context kept across iterations. Each
// iteration clears it, draws, and hands the pixels to DoNotOptimize so the drawing is kept. Shape
// data is built before the timed loop, so only clearing and rasterising count, and one frame is
// one item.
constexpr int32_t kWidth = 920;
constexpr int32_t kHeight = 680;

void BM_ContextScene(benchmark::State& state) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(kWidth, kHeight);
    const RenderingScene::Colours colours;
    for (auto _ : state) {
        context->clear();
        RenderingScene::draw(*context, colours, kWidth, kHeight);
        benchmark::DoNotOptimize(context->getPixels());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(BM_ContextScene)->Unit(benchmark::kMillisecond);

// Fills only: 40 stars across the frame.
void BM_ContextFills(benchmark::State& state) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(kWidth, kHeight);
    context->setPaintColour(0.9f, 0.5f, 0.1f, 0.8f);
    std::vector<PX_Point> stars;
    for (int k = 0; k < 40; ++k) {
        // The 40 star centres lie on an 8-by-5 grid, 110 pixels apart across and 130 down: star 13
        // has k % 8 = 5 and k / 8 = 1, so its centre is (610, 200).
        const float cx = 60.0f + static_cast<float>(k % 8) * 110.0f,
                    cy = 70.0f + static_cast<float>(k / 8) * 130.0f;
        for (int i = 0; i < 10; ++i) {
            // 0.62831853 is a tenth of a full turn, so ten points alternating between radius 55
            // and radius 22 make a five-pointed star.
            const float angle = static_cast<float>(i) * 0.62831853f;
            const float radius = i % 2 ? 22.0f : 55.0f;
            stars.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
        // A separator follows each star's ten points, so all 40 stars go to one fillPolygon call
        // as 440 points.
        stars.push_back({PX_Point::kSeparator, PX_Point::kSeparator});
    }
    for (auto _ : state) {
        context->clear();
        context->fillPolygon(stars.data(), static_cast<int32_t>(stars.size()));
        benchmark::DoNotOptimize(context->getPixels());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(BM_ContextFills)->Unit(benchmark::kMillisecond);

// Strokes only: 30 waves of 200 points, 2 pixels wide.
void BM_ContextStrokes(benchmark::State& state) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(kWidth, kHeight);
    context->setPaintColour(0.85f, 0.9f, 1.0f, 1.0f);
    std::vector<std::vector<PX_Point>> waves(30);
    for (size_t k = 0; k < waves.size(); ++k) {
        for (int i = 0; i < 200; ++i) {
            // The 200 points step 4.5 pixels from x 10 to 905.5, inside the width. Each wave sits
            // 22 pixels below the last with a 9-pixel swing, so wave 29 reaches y 667 at most,
            // inside the 680 height.
            const float x = 10.0f + static_cast<float>(i) * 4.5f;
            waves[k].push_back(
                {x, 20.0f + static_cast<float>(k) * 22.0f + 9.0f * std::sin(static_cast<float>(i) * 0.2f)});
        }
    }
    for (auto _ : state) {
        context->clear();
        for (const auto& wave : waves)
            context->strokePolyline(wave.data(), static_cast<int32_t>(wave.size()), 2.0f, false);
        benchmark::DoNotOptimize(context->getPixels());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(BM_ContextStrokes)->Unit(benchmark::kMillisecond);

} // namespace
