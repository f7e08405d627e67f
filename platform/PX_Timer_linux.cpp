/*
 * Linux timer service. One never-destroyed TimerService holds every timer in a map keyed by
 * identifier, guarded by one mutex. The service thread, runLoopTimerDispatch and
 * advanceManualTimers each pick due timers of their own driver, reschedule them, and run the
 * procedure through call, which drops the lock and records the call in running. stop erases the
 * timer and then waits on the same condition variable until no call of it on another thread
 * remains. An atexit handler halts the service thread.
 */
#include "platform/PX_Timer.h"

#include "platform/PX_KeptForever.h"
#include "platform/PX_Platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace PX_Platform {

namespace {

using Clock = std::chrono::steady_clock;

// One timer; its driver is fixed when it starts and decides which of the three loops fires it.
struct Timer {
    TimerProcedure procedure = nullptr;
    TimerDriver driver = TimerDriver::Thread;
    int64_t periodNs = 0;
    int64_t dueNs = 0; // steady clock for Thread and HostRunLoop, the manual clock for Manual
};

// A procedure in progress, with its thread, so stop can tell a call from inside the procedure
// (which must not wait for itself) from one elsewhere.
struct Call {
    uintptr_t id;
    std::thread::id thread;
};

// Nanoseconds on the steady clock, the scale of dueNs for Thread and HostRunLoop timers.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class TimerService {
public:
    // The service itself is never destroyed (see service()); its thread ends when the process
    // exits or the module is unloaded, before the static destructors that run after it, so that
    // no procedure is called into state being torn down. Timers can still be stopped then.
    TimerService() { std::atexit(&TimerService::haltAtExit); }

    // Static, because atexit takes a plain function pointer.
    static void haltAtExit();

    // The thread is taken out under the lock but joined outside it: run needs the lock to see
    // quit, so joining while holding it would never end. quit stays true afterwards, so start
    // never launches the thread again.
    void halt() {
        std::thread worker;
        {
            std::lock_guard<std::mutex> guard(lock);
            quit = true;
            worker = std::move(thread);
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

    std::atomic<TimerDriver> driver{TimerDriver::Thread};

    uintptr_t start(uint32_t periodMs, TimerProcedure procedure) {
        if (!procedure) return 0;
        // A request of 1 ms becomes 10 ms, a periodNs of 10,000,000.
        if (periodMs < kMinimumTimerPeriodMs) periodMs = kMinimumTimerPeriodMs;
        std::lock_guard<std::mutex> guard(lock);
        Timer t;
        t.procedure = procedure;
        t.driver = driver.load();
        t.periodNs = static_cast<int64_t>(periodMs) * 1000000;
        // The first call comes one period after start: a Manual timer started at manual time 30 ms
        // with period 10 ms is due at 40 ms.
        t.dueNs = (t.driver == TimerDriver::Manual ? manualNs : nowNs()) + t.periodNs;
        // Identifiers start at 1 and only increase, so 0 stays free to mean failure.
        const uintptr_t id = nextId++;
        timers[id] = t;
        // The service thread starts lazily, with the first Thread timer.
        if (t.driver == TimerDriver::Thread && !thread.joinable() && !quit)
            thread = std::thread([this] { run(); });
        // Wakes the service thread so it recomputes the earliest due time with the new timer.
        changed.notify_all();
        return id;
    }

    bool stop(uintptr_t id) {
        std::unique_lock<std::mutex> guard(lock);
        // Erasing first means no new call of this timer can start; the notify also keeps run from
        // sleeping until a stopped timer's due time.
        if (timers.erase(id) == 0) return false;
        changed.notify_all();
        const std::thread::id self = std::this_thread::get_id();
        // Waits only for calls on other threads; a call on this thread is the procedure stopping
        // its own timer, and waiting for it would never end.
        changed.wait(guard, [&] {
            for (const Call& c : running)
                if (c.id == id && c.thread != self) return false;
            return true;
        });
        return true;
    }

    int32_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int32_t>(timers.size());
    }

    int32_t dispatchRunLoop() {
        std::unique_lock<std::mutex> guard(lock);
        const int64_t now = nowNs();
        // Due identifiers are gathered first because call drops the lock and procedures may start
        // or stop timers, which would break a walk over the map; each one is looked up again.
        std::vector<uintptr_t> due;
        for (const auto& [id, t] : timers)
            if (t.driver == TimerDriver::HostRunLoop && t.dueNs <= now) due.push_back(id);
        int32_t calls = 0;
        for (uintptr_t id : due) {
            auto it = timers.find(id);
            if (it == timers.end()) continue; // stopped by an earlier procedure
            // Rescheduled from now, not from the old due time, so a late timer fires once: period
            // 10 ms, due at 0, dispatched at 35 ms gives next due 45 ms.
            it->second.dueNs = now + it->second.periodNs;
            calls += call(guard, id, it->second.procedure);
        }
        return calls;
    }

    int32_t advanceManual(uint32_t ms) {
        std::unique_lock<std::mutex> guard(lock);
        const int64_t target = manualNs + static_cast<int64_t>(ms) * 1000000;
        int32_t calls = 0;
        // Fires the earliest due Manual timer, repeatedly, until none is due by target. Period 10
        // ms, due 10 ms, advance by 35 ms: calls at 10, 20 and 30 ms, next due 40 ms. Equal due
        // times go to the lowest identifier, since the map is walked in order and only a strictly
        // earlier one wins. A timer started by a procedure is due manualNs plus its period and may
        // fire within the same advance.
        for (;;) {
            auto earliest = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.driver == TimerDriver::Manual && it->second.dueNs <= target &&
                    (earliest == timers.end() || it->second.dueNs < earliest->second.dueNs))
                    earliest = it;
            if (earliest == timers.end()) break;
            manualNs = earliest->second.dueNs;
            earliest->second.dueNs += earliest->second.periodNs;
            calls += call(guard, earliest->first, earliest->second.procedure);
        }
        // The clock ends at the target even when no timer fired.
        manualNs = target;
        return calls;
    }

private:
    // Runs one procedure without the lock, marked as running so that stop can wait for it.
    int32_t call(std::unique_lock<std::mutex>& guard, uintptr_t id, TimerProcedure procedure) {
        // Marked before the lock is dropped, so a stop that takes the lock in between still waits
        // for this call.
        running.push_back({id, std::this_thread::get_id()});
        guard.unlock();
        try {
            procedure(id);
        } catch (...) {
            debugOutput("PX_Timer: a timer procedure threw; ignored\n");
        }
        guard.lock();
        // Removes one entry of this id on this thread, then wakes waiting stop calls to check
        // again.
        for (auto it = running.begin(); it != running.end(); ++it)
            if (it->id == id && it->thread == std::this_thread::get_id()) {
                running.erase(it);
                break;
            }
        changed.notify_all();
        return 1;
    }

    void run() {
        std::unique_lock<std::mutex> guard(lock);
        // The service thread's loop. With no Thread timers it sleeps until a change; otherwise
        // until the earliest due time. Each wake, spurious or not, scans again, so a new earlier
        // timer or a stop takes effect.
        while (!quit) {
            auto earliest = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.driver == TimerDriver::Thread &&
                    (earliest == timers.end() || it->second.dueNs < earliest->second.dueNs))
                    earliest = it;
            if (earliest == timers.end()) {
                changed.wait(guard);
                continue;
            }
            const int64_t now = nowNs();
            if (earliest->second.dueNs > now) {
                changed.wait_for(guard, std::chrono::nanoseconds(earliest->second.dueNs - now));
                continue;
            }
            // Rescheduled from now, so a late timer fires once, not once per missed period.
            earliest->second.dueNs = now + earliest->second.periodNs;
            call(guard, earliest->first, earliest->second.procedure);
        }
    }

    std::mutex lock;
    std::condition_variable changed; // timers changed, a call ended, or quit
    std::map<uintptr_t, Timer> timers;
    std::vector<Call> running;
    std::thread thread;
    uintptr_t nextId = 1;
    int64_t manualNs = 0;
    bool quit = false;
};

// Made on first use and never destroyed: instances a host leaves alive when it calls exit() stop
// their timers after the static destructors have run.
TimerService& service() {
    // The static reference is initialized once, with thread-safe initialization; the object is
    // never deleted, and PX_keptForever exempts it from the sanitizer's leak report.
    static TimerService& instance = PX_keptForever(new TimerService);
    return instance;
}

// By the time this handler runs, the service exists, since its constructor registered the handler.
void TimerService::haltAtExit() {
    service().halt();
}

} // namespace

void setTimerDriver(TimerDriver driver) noexcept {
    service().driver.store(driver);
}

TimerDriver getTimerDriver() noexcept {
    return service().driver.load();
}

uintptr_t startTimer(uint32_t periodMs, TimerProcedure procedure) noexcept {
    // Locking, map insertion and thread creation may throw; each wrapper turns that into its
    // neutral answer.
    try {
        return service().start(periodMs, procedure);
    } catch (...) {
        debugOutput("PX_Timer: could not start a timer\n");
        return 0;
    }
}

bool stopTimer(uintptr_t timerID) noexcept {
    try {
        return service().stop(timerID);
    } catch (...) {
        debugOutput("PX_Timer: could not stop a timer\n");
        return false;
    }
}

int32_t getActiveTimerCount() noexcept {
    try {
        return service().count();
    } catch (...) {
        return 0;
    }
}

int32_t runLoopTimerDispatch() noexcept {
    try {
        return service().dispatchRunLoop();
    } catch (...) {
        return 0;
    }
}

int32_t advanceManualTimers(uint32_t ms) noexcept {
    try {
        return service().advanceManual(ms);
    } catch (...) {
        return 0;
    }
}

} // namespace PX_Platform
