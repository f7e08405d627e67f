#include "PX_View/editors/PX_WirePainter.h"

#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_KeptForever.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

//--- the cache -----------------------------------------------------------------------------------

uint64_t PX_WireCache::beginRequest() {
    std::lock_guard<std::mutex> guard(lock);
    pending = true;
    return ++requests;
}

void PX_WireCache::endRequest(uint64_t request) {
    std::lock_guard<std::mutex> guard(lock);
    if (request == requests) pending = false;
}

void PX_WireCache::setPending(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    pending = on;
    if (!on) ++requests; // a job still running for an older request leaves the flag alone
}

bool PX_WireCache::isPending() {
    std::lock_guard<std::mutex> guard(lock);
    return pending;
}

bool PX_WireCache::hasUnshownPicture() {
    std::lock_guard<std::mutex> guard(lock);
    return !pending && image.isCompressed() && !image.wasPainted();
}

bool PX_WireCache::hasContent() {
    std::lock_guard<std::mutex> guard(lock);
    return image.isCompressed();
}

bool PX_WireCache::replay(PX_Context* context, int32_t x, int32_t y) {
    std::lock_guard<std::mutex> guard(lock);
    if (!context || !image.isCompressed()) return false;
    image.paint(context, x, y);
    return true;
}

//--- the queue and the thread ----------------------------------------------------------------------

namespace {

// The thread checks the stop flag at the top of its loop and wakes from its wait for it, so a stop
// ends the thread once the job it runs (one cable) is drawn.
constexpr auto kIdleWait = std::chrono::milliseconds(100);

struct Painter {
    std::mutex queueMutex;
    std::deque<std::unique_ptr<PaintWireJob>> queue; // under queueMutex
    std::thread thread;                              // started under queueMutex
    std::atomic<bool> stop{false};
    std::condition_variable wake;
};

Painter& painter() {
    // A host may exit with an editor open: the thread and the queue are never destroyed.
    static Painter& p = PX_keptForever(new Painter);
    return p;
}

std::unique_ptr<PaintWireJob> popLocked(Painter& p) {
    if (p.queue.empty()) {
        PX_STD::print(
            "Error! the queue is empty. please check this using getSizeOfPaintWireJobQueue before you "
            "call this method");
        return nullptr;
    }
    std::unique_ptr<PaintWireJob> job = std::move(p.queue.front());
    p.queue.pop_front();
    return job;
}

void wireCacheUpdater() {
    Painter& p = painter();
    for (;;) {
        if (p.stop.load()) break;
        std::unique_ptr<PaintWireJob> job;
        {
            std::unique_lock<std::mutex> lock(p.queueMutex);
            if (p.queue.empty()) {
                p.wake.wait_for(lock, kIdleWait, [&] { return p.stop.load() || !p.queue.empty(); });
                continue;
            }
            job = popLocked(p);
        }
        // Rendered outside the queue mutex; the job (and its context) goes on this thread.
        if (job) PX_WirePainter::runPaintWireJob(*job);
    }
    PX_STD::print("WireCacheUpdater interrupted");
}

} // namespace

namespace PX_WirePainter {

void queuePaintWireJob(std::unique_ptr<PaintWireJob> job) {
    if (!job || !job->cache) return;
    Painter& p = painter();
    std::unique_ptr<PaintWireJob> replaced;
    {
        std::lock_guard<std::mutex> lock(p.queueMutex);
        if (!p.thread.joinable()) {
            PX_STD::print("start new WireCacheUpdater thread");
            p.stop.store(false);
            p.thread = std::thread(wireCacheUpdater);
        }
        for (auto it = p.queue.begin(); it != p.queue.end(); ++it)
            if ((*it)->cache == job->cache) {
                replaced = std::move(*it);
                p.queue.erase(it);
                break;
            }
        p.queue.push_back(std::move(job));
    }
    p.wake.notify_all();
}

std::unique_ptr<PaintWireJob> popPaintWireJob() {
    Painter& p = painter();
    std::lock_guard<std::mutex> lock(p.queueMutex);
    return popLocked(p);
}

void removePaintWireJobs(const PX_WireCache* cache) {
    Painter& p = painter();
    std::deque<std::unique_ptr<PaintWireJob>> removed;
    {
        std::lock_guard<std::mutex> lock(p.queueMutex);
        for (auto it = p.queue.begin(); it != p.queue.end();) {
            if ((*it)->cache == cache) {
                removed.push_back(std::move(*it));
                it = p.queue.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t getSizeOfPaintWireJobQueue() {
    Painter& p = painter();
    std::lock_guard<std::mutex> lock(p.queueMutex);
    return p.queue.size();
}

void runPaintWireJob(PaintWireJob& job) {
    if (!job.cache) return;
    if (job.context && job.count >= 2) {
        PX_Context* context = job.context.get();
        context->clear();
        context->setOrigin(-job.rect.x, -job.rect.y);
        PX_WireDrawing::drawNaturalWire(job.rect, context, job.points, job.count, job.colour, true,
                                        job.thickness, job.style);
        std::lock_guard<std::mutex> guard(job.cache->lock);
        job.cache->image.clear();
        job.cache->image.compress(context);
    }
    // Without a context the wire keeps drawing directly.
    job.context.reset();
    job.cache->endRequest(job.request);
}

void stopWirePainter() {
    Painter& p = painter();
    std::thread running;
    {
        std::lock_guard<std::mutex> lock(p.queueMutex);
        if (!p.thread.joinable()) return;
        running = std::move(p.thread);
        p.stop.store(true);
    }
    PX_STD::print("killing wirePaintWorker thread");
    p.wake.notify_all();
    // Joined outside the queue mutex: the thread takes it.
    running.join();
    PX_STD::print("WirePaintWorker killed");
}

bool isWirePainterRunning() {
    Painter& p = painter();
    std::lock_guard<std::mutex> lock(p.queueMutex);
    return p.thread.joinable();
}

} // namespace PX_WirePainter
