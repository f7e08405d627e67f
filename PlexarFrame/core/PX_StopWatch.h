// PX_StopWatch: measures how much of real time the audio rendering takes.
// An audio module that a circuit can run to start or stop a measurement at its place in the module
// order, or that the core starts and stops around every block. It keeps a sliding window of about
// 64000 samples (1000 entries of 64 samples) and yields the load in percent of real time and its
// maximum, logged when the watch is destroyed. Watches can form chains: every operation acts on the
// root of the chain. Times in nanoseconds (microsecond resolution), rates in Hz.
// Threads: started and stopped on the audio thread (realtime-safe, no allocation); the core's
// watchdog reads the elapsed time from the timer thread without a lock (fields are atomic, a torn
// pair only affects the watchdog's estimate).
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"

#include <atomic>
#include <cstdint>

class PX_StopWatch : public PX_AudioObject {
public:
    static constexpr int32_t kModeStart = 0;
    static constexpr int32_t kModeStop = 1;
    static constexpr int32_t kRingEntries = 1000;
    static constexpr uint64_t kSamplesPerEntry = 64;

    // A module of the core: type bits 0x10, no parameters, 2 channels, auxValue 1; the start time
    // is now, not running.
    PX_StopWatch(PX_AudioMan* core, const char* name, int32_t mode, PX_StopWatch* parent);
    // A stand-alone watch "StopWatch" without a core: mode start, no parent, running from now.
    PX_StopWatch();
    // Logs "max CPU @ %s: %f" with the name and maxCpuLoad.
    ~PX_StopWatch() override;

    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    // audio thread, realtime-safe: startStop with the watch's own mode, chunks x 16 samples and the
    // record's sampleRateD, on the parent when there is one.
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* processDescription) override;

    // Mode 0 starts, mode 1 stops the measurement of a block of `samples` frames at `sampleRate`.
    // A start while running or a stop while idle is logged and ignored; other modes do nothing.
    // audio thread, realtime-safe (its cost is bounded by min(ceil(samples / 64), 1000) steps).
    void startStop(int32_t mode, uint64_t samples, double sampleRate);
    // Nanoseconds of the root watch: now minus start while running, else stop minus start.
    // any thread, realtime-safe.
    uint64_t getElapsed() const;
    bool isRunning() const;
    // The performance counter as whole microseconds, times 1000. any thread, realtime-safe.
    static uint64_t getTime();
    // A counter reading at `frequency` counts per second as whole microseconds times 1000, without
    // overflow for any reading (0 for a frequency of 0).
    static uint64_t countsToTime(uint64_t counter, uint64_t frequency);
    // Tests only: getTime answers this clock's nanoseconds instead (null restores the counter).
    using Clock = uint64_t (*)();
    static void setClockForTesting(Clock clock);

    int32_t getMode() const { return mode; }
    PX_StopWatch* getParent() const { return parent; }
    uint64_t getElapsedSum() const { return elapsedSum; }
    uint64_t getSampleSum() const { return sampleSum; }
    int32_t getRingIndex() const { return ringIndex; }

    // Percent of real time over the window, and the largest value seen. Read by the core.
    double cpuLoad = 0.0;
    double maxCpuLoad = 0.0;

private:
    PX_StopWatch* root();
    const PX_StopWatch* root() const;
    void stop(uint64_t samples, double sampleRate);

    int32_t mode = kModeStart;
    PX_StopWatch* parent = nullptr;
    std::atomic<uint64_t> startTime{0};
    std::atomic<uint64_t> stopTime{0};
    std::atomic<bool> running{false};
    int32_t ringIndex = 0;
    uint64_t elapsedSum = 0;
    uint64_t elapsedEntries[kRingEntries] = {};
    uint64_t sampleSum = 0;
    uint64_t sampleEntries[kRingEntries] = {};
};
