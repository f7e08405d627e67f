// PX_AudioMan: the 50 ms timer, its registry and the render watchdog.
#include "PlexarFrame/core/PX_AudioMan.h"

#include "PlexarFrame/core/PX_GroupController.h"

#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_KeptForever.h"
#include "platform/PX_Timer.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

// The process-wide timer registry: timer identifier to core. The timer procedure finds its core
// here; the core leaves the registry before it dies.
std::mutex registryLock;
// Never destroyed: a core a host leaves alive when it calls exit() leaves it after the static
// destructors have run.
std::map<uintptr_t, PX_AudioMan*>& registry = PX_keptForever(new std::map<uintptr_t, PX_AudioMan*>);

// Cleared by the first alert, so that a hanging renderer is reported once per process.
std::atomic<bool> watchdogArmed{true};

// The period of timers started from now on; tests shorten it.
std::atomic<uint32_t> timerPeriodMs{PX_AudioMan::kTimerPeriodMs};

} // namespace

void PX_AudioMan::startTimer() {
    // The registry is held while the timer starts, so that a first tick on the timer thread
    // finds the core.
    std::lock_guard<std::mutex> guard(registryLock);
    timerID = PX_Platform::startTimer(timerPeriodMs.load(), &PX_AudioMan::timerProcedure);
    if (timerID)
        registry[timerID] = this;
    else
        PX_STD::print("ALERT: PX_AudioMan could not start its timer");
}

void PX_AudioMan::unregisterTimer(uintptr_t id) {
    std::lock_guard<std::mutex> guard(registryLock);
    registry.erase(id);
}

PX_AudioMan* PX_AudioMan::findTimerCore(uintptr_t id) {
    std::lock_guard<std::mutex> guard(registryLock);
    const auto it = registry.find(id);
    return it == registry.end() ? nullptr : it->second;
}

void PX_AudioMan::timerProcedure(uintptr_t id) {
    // The core stops its timer before it leaves the registry, and stopping waits for a tick in
    // progress, so the core found here lives until the tick returns.
    PX_AudioMan* core = findTimerCore(id);
    if (!core) return;
    try {
        core->tick();
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan timer tick failed");
    }
}

void PX_AudioMan::setTimerPeriodForTesting(uint32_t periodMs) {
    timerPeriodMs.store(periodMs);
}

void PX_AudioMan::rearmWatchdogForTesting() {
    watchdogArmed.store(true);
}

void PX_AudioMan::tick() {
    // First, so that a latency the render path's preference switch changes is reported below.
    runRenderTimerWork();
    runMidiTimerWork();
    // Group writes that found this instance rendering wait here at the latest.
    if (auto* group = dynamic_cast<PX_GroupController*>(parameterTarget)) group->applyPendingWrites();
    const int32_t mode = reportingMode.load();
    if (mode == kReportEveryTick) reportLatency();
    if (--tickCountdown <= 0) {
        tickCountdown = kTicksPerReport;
        if (mode == kReportEverySecond) reportLatency();
    }
    if (resetPending.exchange(0) && mode == kReportAfterReset) reportLatency();

    if (stopwatch && stopwatch->isRunning() && watchdogArmed.load() &&
        stopwatch->getElapsed() > kWatchdogNs && watchdogArmed.exchange(false))
        PX_STD::print("ALERT: Render longer than 2 sec. Crash?");

    const uint64_t now = PX_StopWatch::getTime();
    onIdle(static_cast<float>(static_cast<double>(now - lastTickTime) * 0.000001));
    lastTickTime = now;
}
