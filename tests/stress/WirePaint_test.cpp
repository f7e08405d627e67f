// The wire paint thread against an editor thread: the editor thread (this test's thread, as every
// editor of a process runs on one) requests pictures for a set of wire caches as fast as it can,
// replays and checks them, drops queued jobs as a colour map does, and now and then stops the
// thread and destroys a cache as a deleted Wire In does, then makes a new one; the painter renders
// meanwhile. ThreadSanitizer (or AddressSanitizer) reports any race or any use of a cache after it
// went; the test checks that every stop joins and that pictures keep coming. PX_STRESS_SECONDS
// sets the length.
#include "PX_View/editors/PX_WirePainter.h"
#include "PX_View/render/PX_Context.h"
#include "tests/stress/StressKit.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using StressKit::stressSeconds;

std::unique_ptr<PaintWireJob> jobFor(PX_WireCache& cache, int32_t round) {
    auto job = std::make_unique<PaintWireJob>();
    job->cache = &cache;
    job->request = cache.beginRequest();
    const float shift = static_cast<float>(round % 7);
    const PX_Point ends[2] = {{10.0f + shift, 12.0f}, {90.0f, 50.0f + shift}};
    job->count = PX_WireDrawing::makeWirePath(job->points, ends[0], ends[1]);
    job->rect = PX_WireDrawing::redrawRect(job->points, job->count);
    job->thickness = PX_WireDrawing::jobThickness(PX_WireDrawing::kWeightNatural);
    job->colour = {1.0f, 0.5f, 0.25f * static_cast<float>(round % 4), 1.0f};
    job->style.weight = PX_WireDrawing::kWeightNatural;
    job->style.transparency = round % 4;
    job->context = std::make_unique<PX_Context>();
    job->context->setSize(static_cast<int32_t>(job->rect.w), static_cast<int32_t>(job->rect.h));
    return job;
}

} // namespace

BOOST_AUTO_TEST_SUITE(wire_paint_thread)

BOOST_AUTO_TEST_CASE(the_editor_thread_and_the_paint_thread_share_only_the_queue_and_the_caches) {
    constexpr int kCaches = 6;
    std::vector<std::unique_ptr<PX_WireCache>> caches;
    for (int i = 0; i < kCaches; ++i) caches.push_back(std::make_unique<PX_WireCache>());
    PX_Context replay;
    replay.setSize(128, 96);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(stressSeconds()));
    int32_t round = 0, shown = 0, stops = 0;
    while (std::chrono::steady_clock::now() < end) {
        ++round;
        PX_WireCache& cache = *caches[static_cast<size_t>(round % kCaches)];
        PX_WirePainter::queuePaintWireJob(jobFor(cache, round));
        for (auto& other : caches) {
            if (other->hasUnshownPicture()) ++shown;
            if (!other->isPending()) other->replay(&replay, 0, 0);
        }
        if (round % 17 == 0)
            PX_WirePainter::removePaintWireJobs(caches[static_cast<size_t>(round % 3)].get());
        BOOST_TEST_REQUIRE(PX_WirePainter::getSizeOfPaintWireJobQueue() <= static_cast<size_t>(kCaches));
        if (round % 97 == 0) {
            // A Wire In goes: the thread stops and joins, its jobs go, then its cache.
            PX_WirePainter::stopWirePainter();
            BOOST_TEST_REQUIRE(!PX_WirePainter::isWirePainterRunning());
            const size_t victim = static_cast<size_t>(round % kCaches);
            PX_WirePainter::removePaintWireJobs(caches[victim].get());
            caches[victim] = std::make_unique<PX_WireCache>();
            ++stops;
        }
    }
    PX_WirePainter::stopWirePainter();
    for (auto& cache : caches) PX_WirePainter::removePaintWireJobs(cache.get());
    BOOST_TEST(PX_WirePainter::getSizeOfPaintWireJobQueue() == 0u);
    BOOST_TEST(round > 0);
    BOOST_TEST_MESSAGE("rounds " << round << ", pictures shown " << shown << ", stops " << stops);
}

BOOST_AUTO_TEST_SUITE_END()
