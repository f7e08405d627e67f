#include "PlexarFrame/core/PX_StopWatch.h"

#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Platform.h"

PX_StopWatch::PX_StopWatch(PX_AudioMan* core, const char* watchName, int32_t watchMode,
                           PX_StopWatch* parentWatch)
    : PX_AudioObject(core, watchName), mode(watchMode), parent(parentWatch) {
    configure(0x10, 0, 2, 0, 0);
    auxValue = 1;
    startTime.store(getTime(), std::memory_order_relaxed);
}

PX_StopWatch::PX_StopWatch() : PX_AudioObject(nullptr, "StopWatch") {
    startTime.store(getTime(), std::memory_order_relaxed);
    running.store(true, std::memory_order_release);
}

PX_StopWatch::~PX_StopWatch() {
    PX_STD::print("max CPU @ %s: %f", name, maxCpuLoad);
}

namespace {
std::atomic<PX_StopWatch::Clock> testClock{nullptr};
} // namespace

void PX_StopWatch::setClockForTesting(Clock clock) {
    testClock.store(clock);
}

uint64_t PX_StopWatch::getTime() {
    if (Clock clock = testClock.load(std::memory_order_relaxed)) return clock();
    const int64_t counter = PX_Platform::performanceCounter();
    const int64_t frequency = PX_Platform::performanceFrequency();
    if (counter <= 0 || frequency <= 0) return 0;
    return countsToTime(static_cast<uint64_t>(counter), static_cast<uint64_t>(frequency));
}

uint64_t PX_StopWatch::countsToTime(uint64_t counter, uint64_t frequency) {
    if (frequency == 0) return 0;
    // Whole seconds and the remainder apart: counter x 1000000 would overflow 64 bits after
    // about 2.5 hours of a nanosecond counter.
    const uint64_t microseconds =
        (counter / frequency) * 1000000u + (counter % frequency) * 1000000u / frequency;
    return microseconds * 1000u;
}

PX_StopWatch* PX_StopWatch::root() {
    PX_StopWatch* w = this;
    while (w->parent) w = w->parent;
    return w;
}

const PX_StopWatch* PX_StopWatch::root() const {
    const PX_StopWatch* w = this;
    while (w->parent) w = w->parent;
    return w;
}

void PX_StopWatch::process(int32_t*, int32_t* numChunks, PX_ModuleRecord*, PX_ProcessDescription* pd) {
    const int32_t chunks = numChunks ? *numChunks : 0;
    const uint64_t samples = chunks > 0 ? static_cast<uint64_t>(chunks) * 16u : 0u;
    const double rate = pd ? pd->sampleRateD : 0.0;
    // startStop walks to the root of the chain, which is the parent's root as well.
    startStop(mode, samples, rate);
}

void PX_StopWatch::startStop(int32_t watchMode, uint64_t samples, double sampleRate) {
    PX_StopWatch* w = root();
    if (watchMode == kModeStart) {
        if (w->running.load(std::memory_order_acquire)) {
            PX_STD::print("StopWatch %s started while running", w->name);
            return;
        }
        w->startTime.store(getTime(), std::memory_order_relaxed);
        w->running.store(true, std::memory_order_release);
    } else if (watchMode == kModeStop) {
        if (!w->running.load(std::memory_order_acquire)) {
            PX_STD::print("StopWatch %s stopped while idle", w->name);
            return;
        }
        w->stop(samples, sampleRate);
    }
}

void PX_StopWatch::stop(uint64_t samples, double sampleRate) {
    const uint64_t now = getTime();
    stopTime.store(now, std::memory_order_relaxed);
    running.store(false, std::memory_order_release);
    const uint64_t start = startTime.load(std::memory_order_relaxed);
    const uint64_t elapsed = now >= start ? now - start : 0;

    if (samples > 0) {
        // Each entry stands for 64 samples: retire one per started 64 samples. After a full turn
        // every entry is clear, so the walk stops there and only the index moves on.
        const uint64_t steps = (samples + kSamplesPerEntry - 1) / kSamplesPerEntry;
        const uint64_t walked = steps < static_cast<uint64_t>(kRingEntries) ? steps : kRingEntries;
        for (uint64_t i = 0; i < walked; ++i) {
            ringIndex = ringIndex + 1 < kRingEntries ? ringIndex + 1 : 0;
            elapsedSum -= elapsedEntries[ringIndex];
            sampleSum -= sampleEntries[ringIndex];
            elapsedEntries[ringIndex] = 0;
            sampleEntries[ringIndex] = 0;
        }
        ringIndex =
            static_cast<int32_t>((static_cast<uint64_t>(ringIndex) + (steps - walked)) % kRingEntries);
        elapsedEntries[ringIndex] = elapsed;
        sampleEntries[ringIndex] = samples;
    } else {
        // No fresh entry for a measurement without samples: its time joins the current entry,
        // so the two sums stay the sums of the entries.
        elapsedEntries[ringIndex] += elapsed;
    }
    elapsedSum += elapsed;
    sampleSum += samples;
    if (sampleSum == 0) return;

    // Microseconds per sample in double precision: truncating them to whole microseconds would
    // move the load in steps of rate / 10000 percent.
    const double microsecondsPerSample =
        static_cast<double>(elapsedSum) / (static_cast<double>(sampleSum) * 1000.0);
    cpuLoad = microsecondsPerSample * sampleRate * 100.0 * 0.000001;
    if (cpuLoad > maxCpuLoad) maxCpuLoad = cpuLoad;
}

uint64_t PX_StopWatch::getElapsed() const {
    const PX_StopWatch* w = root();
    const uint64_t start = w->startTime.load(std::memory_order_relaxed);
    const uint64_t end =
        w->running.load(std::memory_order_acquire) ? getTime() : w->stopTime.load(std::memory_order_relaxed);
    return end >= start ? end - start : 0;
}

bool PX_StopWatch::isRunning() const {
    return root()->running.load(std::memory_order_acquire);
}
