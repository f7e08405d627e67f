/*
 * Tests the PX_Platform timers under three drivers: Manual, where advanceManualTimers moves a
 * virtual clock and returns the number of calls it made; Thread, where a service thread fires in
 * real time; and HostRunLoop, where timers fire only inside runLoopTimerDispatch. The procedures
 * record their timer ids in a shared vector, guarded by a mutex because the thread driver calls
 * them from another thread. The Driver fixture picks the driver and clears the record, so each
 * test starts its timers after building it, and on exit the fixture sets the previous driver back.
 */
#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace PX_Platform;

namespace {

// Guards `calls`, since thread-driver procedures run off the test thread.
std::mutex callLock;
std::vector<uintptr_t> calls;

void record(uintptr_t id) {
    std::lock_guard<std::mutex> guard(callLock);
    calls.push_back(id);
}

// Kept so the test can check afterwards that the timer is already gone.
uintptr_t selfStopping = 0;
void stopSelf(uintptr_t id) {
    record(id);
    stopTimer(id); // from inside its own procedure: returns at once
}

// slowRunning marks a call in progress so the test can stop the timer in the middle of one.
std::atomic<int> slowCalls{0};
std::atomic<bool> slowRunning{false};
void slow(uintptr_t) {
    slowRunning.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++slowCalls;
    slowRunning.store(false);
}

// Selects a driver for the timers a test starts and restores the previous one.
struct Driver {
    explicit Driver(TimerDriver d) : previous(getTimerDriver()) {
        setTimerDriver(d);
        std::lock_guard<std::mutex> guard(callLock);
        calls.clear();
    }
    ~Driver() { setTimerDriver(previous); }
    TimerDriver previous;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Timer_suite)

BOOST_AUTO_TEST_CASE(manual_timers_fire_in_time_order_once_per_period) {
    Driver driver(TimerDriver::Manual);
    const uintptr_t fifty = startTimer(50, &record);
    const uintptr_t twenty = startTimer(20, &record);
    BOOST_TEST(fifty != 0u);
    BOOST_TEST(twenty != fifty);
    // Advances accumulate: 19 and then 81 bring the virtual clock to 100.
    BOOST_TEST(advanceManualTimers(19) == 0);
    BOOST_TEST(advanceManualTimers(81) == 7); // at 20, 40, 50, 60, 80, 100, 100
    // At 100 both timers are due, and the expected order has fifty fire before twenty.
    const std::vector<uintptr_t> expected = {twenty, twenty, fifty, twenty, twenty, fifty, twenty};
    BOOST_TEST(calls == expected, boost::test_tools::per_element());
    BOOST_TEST(stopTimer(fifty));
    // A second stop of the same id finds no timer.
    BOOST_TEST(!stopTimer(fifty));
    BOOST_TEST(stopTimer(twenty));
    BOOST_TEST(advanceManualTimers(1000) == 0);
}

BOOST_AUTO_TEST_CASE(a_procedure_may_stop_its_own_timer) {
    Driver driver(TimerDriver::Manual);
    selfStopping = startTimer(10, &stopSelf);
    // Ten periods pass, but only one call is made because the procedure stopped its own timer.
    BOOST_TEST(advanceManualTimers(100) == 1);
    BOOST_TEST(calls.size() == 1u);
    BOOST_TEST(!stopTimer(selfStopping));
}

BOOST_AUTO_TEST_CASE(bad_requests_get_neutral_answers) {
    Driver driver(TimerDriver::Manual);
    BOOST_TEST(startTimer(50, nullptr) == 0u);
    BOOST_TEST(!stopTimer(0));
    BOOST_TEST(!stopTimer(999999));
    // A period of 0 is raised to kMinimumTimerPeriodMs, so nothing fires one millisecond short of
    // it and exactly one call happens when it is reached.
    const uintptr_t fast = startTimer(0, &record); // lengthened to the shortest period
    BOOST_TEST(advanceManualTimers(kMinimumTimerPeriodMs - 1) == 0);
    BOOST_TEST(advanceManualTimers(1) == 1);
    stopTimer(fast);
}

BOOST_AUTO_TEST_CASE(the_service_thread_fires_and_stopping_waits_for_a_running_call) {
    Driver driver(TimerDriver::Thread);
    slowCalls.store(0);
    const uintptr_t id = startTimer(10, &slow);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!slowRunning.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    BOOST_TEST_REQUIRE(slowRunning.load());
    BOOST_TEST(stopTimer(id));
    // stopTimer returned only after the 100 ms call in progress had finished.
    BOOST_TEST(!slowRunning.load()); // the call in progress ended before stop returned
    const int after = slowCalls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No call starts after the stop.
    BOOST_TEST(slowCalls.load() == after);
}

BOOST_AUTO_TEST_CASE(run_loop_timers_fire_when_the_host_dispatches_them) {
    Driver driver(TimerDriver::HostRunLoop);
    // Periods far above the time a dispatch takes, so that the checks do not depend on load.
    const uintptr_t id = startTimer(300, &record);
    // runLoopTimerDispatch runs the timers that are due and returns how many it called.
    BOOST_TEST(runLoopTimerDispatch() == 0); // not due yet
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    BOOST_TEST(runLoopTimerDispatch() == 1);
    BOOST_TEST(runLoopTimerDispatch() == 0);    // due again only a period later
    // Manual advancing leaves run-loop timers untouched.
    BOOST_TEST(advanceManualTimers(1000) == 0); // not a manual timer
    stopTimer(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    // Once stopped, the timer is not called even though a period has passed.
    BOOST_TEST(runLoopTimerDispatch() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
