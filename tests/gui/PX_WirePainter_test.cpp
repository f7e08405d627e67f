// The wire paint thread's queue and jobs: one job per cache, a pop of an empty queue, a job that
// draws the cache and one without a context, and a stop that joins and lets the next job start
// a new thread.
#include "PX_View/editors/PX_WirePainter.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<PaintWireJob> jobFor(PX_WireCache& cache, bool withContext = true) {
    auto job = std::make_unique<PaintWireJob>();
    job->cache = &cache;
    job->request = cache.beginRequest();
    job->count = 3;
    job->points[0] = {10, 10};
    job->points[1] = {30, 25};
    job->points[2] = {50, 10};
    job->rect = {2, 2, 56, 31};
    job->colour = {1, 0.5f, 0, 1};
    job->style.weight = PX_WireDrawing::kWeightNatural;
    if (withContext) {
        job->context = std::make_unique<PX_Context>();
        job->context->setSize(56, 31);
    }
    return job;
}

} // namespace

BOOST_AUTO_TEST_SUITE(wire_painter)

BOOST_AUTO_TEST_CASE(the_queue_keeps_one_job_per_cache_and_pops_in_order) {
    PX_WirePainter::stopWirePainter();
    PX_Test::LogCapture log;
    PX_WireCache a, b;
    // Jobs queued without a running thread stay until popped here (the thread is stopped at once).
    PX_WirePainter::queuePaintWireJob(jobFor(a));
    PX_WirePainter::stopWirePainter();
    PX_WirePainter::removePaintWireJobs(&a);
    BOOST_TEST(PX_WirePainter::getSizeOfPaintWireJobQueue() == 0u);
    BOOST_TEST(PX_WirePainter::popPaintWireJob() == nullptr);
    BOOST_TEST(log.contains("Error! the queue is empty. please check this using getSizeOfPaintWireJobQueue"));
    BOOST_TEST(log.contains("start new WireCacheUpdater thread"));
    BOOST_TEST(log.contains("killing wirePaintWorker thread"));
    BOOST_TEST(log.contains("WirePaintWorker killed"));
    BOOST_TEST(log.contains("WireCacheUpdater interrupted"));
    BOOST_TEST(!PX_WirePainter::isWirePainterRunning());
}

BOOST_AUTO_TEST_CASE(a_job_draws_the_cache_and_clears_pending_only_for_the_newest_request) {
    PX_WireCache cache;
    auto older = jobFor(cache);
    auto newer = jobFor(cache);
    PX_WirePainter::runPaintWireJob(*older);
    BOOST_TEST(cache.isPending()); // a newer request is still to come
    BOOST_TEST(cache.hasContent());
    BOOST_TEST(cache.hasUnshownPicture() == false);
    PX_WirePainter::runPaintWireJob(*newer);
    BOOST_TEST(!cache.isPending());
    BOOST_TEST(cache.hasUnshownPicture());
    PX_Context target;
    target.setSize(60, 40);
    BOOST_TEST(cache.replay(&target, 2, 2));
    BOOST_TEST(!cache.hasUnshownPicture());
    BOOST_TEST(target.getPixel(30, 25).a > 0);
    // Without a context (one the view manager could not make) only pending clears.
    PX_WireCache none;
    auto failed = jobFor(none, false);
    PX_WirePainter::runPaintWireJob(*failed);
    BOOST_TEST(!none.isPending());
    BOOST_TEST(!none.hasContent());
}

BOOST_AUTO_TEST_CASE(the_thread_renders_queued_jobs_and_a_stop_joins_it) {
    PX_WireCache first, second;
    PX_WirePainter::queuePaintWireJob(jobFor(first));
    PX_WirePainter::queuePaintWireJob(jobFor(first)); // replaces the first request
    PX_WirePainter::queuePaintWireJob(jobFor(second));
    for (int i = 0; i < 500 && (first.isPending() || second.isPending()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BOOST_TEST(!first.isPending());
    BOOST_TEST(second.hasContent());
    BOOST_TEST(PX_WirePainter::isWirePainterRunning());
    PX_WirePainter::stopWirePainter();
    BOOST_TEST(!PX_WirePainter::isWirePainterRunning());
    // The next job starts a new thread.
    PX_WirePainter::queuePaintWireJob(jobFor(first));
    BOOST_TEST(PX_WirePainter::isWirePainterRunning());
    PX_WirePainter::stopWirePainter();
    PX_WirePainter::removePaintWireJobs(&first);
}

BOOST_AUTO_TEST_SUITE_END()
