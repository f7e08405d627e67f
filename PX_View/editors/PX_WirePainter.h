// The wire paint thread: one background thread per process renders the shaded ("natural") picture
// of a patch cable into its wire's cache, so that the editor replays pixel runs instead of shading
// every pixel at each redraw.
//
// The editor thread fills a PaintWireJob with everything the drawing needs by value (the path,
// the colour, the style) and the context to draw into, made by its view manager; the job owns
// that context. The queue holds at most one job per cache (a newer request replaces the older).
// The thread pops a job, draws into the job's context, and under the cache's lock replaces the
// cache's picture. A cache is the only thing the thread touches that the editor owns: its wire
// stops and joins the thread before it removes its jobs and destroys the cache.
//
// Locks: the queue mutex (job list, queue size, the thread's start) and each cache's lock (its
// picture and pending flag); the thread never holds both. Editor thread for every call but the
// thread's own loop; stopWirePainter must not be called with the queue mutex held.
#pragma once

#include "PX_View/editors/PX_WireDrawing.h"
#include "PX_View/render/PX_ViewCompressedImageData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class PX_Context;

// A wire's cached picture: the runs of its natural cable, and whether a job for it is queued or
// running. Owned by its wire.
class PX_WireCache {
public:
    // Marks the picture pending and counts a new request; answers the request's number.
    uint64_t beginRequest();
    // The request's job is done (or failed): pending clears unless a newer request came since.
    void endRequest(uint64_t request);
    void setPending(bool on);
    bool isPending();
    // Whether the picture has content that was not replayed since it was made (and none is
    // pending): the boss then shows it.
    bool hasUnshownPicture();
    // Replays the picture into the context at (x, y) under the lock; false without content.
    bool replay(PX_Context* context, int32_t x, int32_t y);
    bool hasContent();

    std::mutex lock;
    PX_ViewCompressedImageData image; // under lock
private:
    bool pending = false; // under lock
    uint64_t requests = 0;
};

struct PaintWireJob {
    static constexpr int32_t kMaxPoints = 256;

    PaintWireJob() = default;
    PaintWireJob(const PaintWireJob&) = delete;
    PaintWireJob& operator=(const PaintWireJob&) = delete;

    PX_WireCache* cache = nullptr; // the key: the wire's cache
    uint64_t request = 0;
    std::unique_ptr<PX_Context> context; // drawn into by the thread; none: the job only clears pending
    int32_t count = 0;
    PX_Point points[kMaxPoints];
    PX_Rect rect; // the cable's redraw rectangle in editor units
    float thickness = 3.0f;
    PX_WireRGBA colour;
    PX_WireStyle style;
};

namespace PX_WirePainter {

// Replaces a queued job of the same cache or appends the job; starts the thread when there is none
// ("start new WireCacheUpdater thread").
void queuePaintWireJob(std::unique_ptr<PaintWireJob> job);
// The first job, taken out of the queue; on an empty queue a log line and none.
std::unique_ptr<PaintWireJob> popPaintWireJob();
// Drops the queued jobs of the cache (their contexts go with them).
void removePaintWireJobs(const PX_WireCache* cache);
size_t getSizeOfPaintWireJobQueue();
// Renders the job into its context and its cache (what the thread does with a popped job).
void runPaintWireJob(PaintWireJob& job);
// Stops and joins the thread when one runs ("killing wirePaintWorker thread", "WirePaintWorker
// killed"); the next queued job starts a new one.
void stopWirePainter();
bool isWirePainterRunning();

} // namespace PX_WirePainter
