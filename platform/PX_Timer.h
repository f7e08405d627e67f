// The timer service (SetTimer / KillTimer for the core's window-less timer): periodic calls of a
// procedure with the timer's identifier. One interface, three drivers:
//  - Thread (default): a service thread of its own runs every such timer;
//  - HostRunLoop: the host adapter calls runLoopTimerDispatch from its run loop;
//  - Manual: tests move a clock of their own with advanceManualTimers.
// A timer keeps the driver that was selected when it started. A late timer fires once, not once per
// missed period. stopTimer returns only after a call of the procedure running on another thread
// has ended, so after it the procedure never runs again for that identifier. Procedures run
// without any lock of the service held and may start and stop timers. Nothing is thrown: an
// exception out of a procedure is caught and reported on the debug sink. any thread, may lock.
#pragma once

#include <cstdint>

namespace PX_Platform {

enum class TimerDriver : int32_t { Thread = 0, HostRunLoop = 1, Manual = 2 };

using TimerProcedure = void (*)(uintptr_t timerID);

// Shortest period; shorter requests are lengthened to it.
constexpr uint32_t kMinimumTimerPeriodMs = 10;

void setTimerDriver(TimerDriver driver) noexcept;
TimerDriver getTimerDriver() noexcept;

// Starts a periodic timer with the current driver; its identifier (never 0), or 0 without a
// procedure.
uintptr_t startTimer(uint32_t periodMs, TimerProcedure procedure) noexcept;
// Stops it; false when no such timer runs. Waits for a call in progress on another thread; a call
// from inside the timer's own procedure returns at once.
bool stopTimer(uintptr_t timerID) noexcept;
int32_t getActiveTimerCount() noexcept;

// HostRunLoop driver: runs each due run-loop timer once; answers how many procedures ran.
// Called by the host adapter's run loop, on that thread.
int32_t runLoopTimerDispatch() noexcept;

// Manual driver: moves the manual clock forward and runs every manual timer each time its period
// comes round, in time order; answers how many procedures ran. On the caller's thread.
int32_t advanceManualTimers(uint32_t ms) noexcept;

} // namespace PX_Platform
