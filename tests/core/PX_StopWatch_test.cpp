/*
 * Tests PX_StopWatch's ring of measurements, its CPU-load arithmetic, its handling of misordered
 * calls, chains of watches and its counter-to-time conversion. A fake clock, the global `now`
 * returned by `clock`, is installed by the Clock fixture, so each test moves time forward
 * explicitly and every result is exact. measure() wraps one block in a start and a stop and adds
 * the block's nanoseconds in between. Clock is created before any watch so that the watch reads
 * the fake time from its first start, and its destructor clears the test clock with nullptr.
 */
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <random>

namespace {

// Fake time in nanoseconds, read by the watch through clock() and advanced by the tests between a
// start and a stop.
uint64_t now = 0;
uint64_t clock() {
    return now;
}

// The stopwatch reads this clock while the fixture lives.
struct Clock {
    Clock() {
        // Each fixture resets the time to the same value, so a test does not depend on how far
        // earlier tests moved it.
        now = 5000000000ull;
        PX_StopWatch::setClockForTesting(&clock);
    }
    ~Clock() { PX_StopWatch::setClockForTesting(nullptr); }
};

// One measured block of `samples` frames taking `ns` nanoseconds.
void measure(PX_StopWatch& w, uint64_t samples, uint64_t ns, double rate) {
    // The sample count and rate go to both calls; only the stop records the block.
    w.startStop(PX_StopWatch::kModeStart, samples, rate);
    now += ns;
    w.startStop(PX_StopWatch::kModeStop, samples, rate);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_StopWatch_suite)

BOOST_AUTO_TEST_CASE(each_started_64_samples_retire_one_ring_entry) {
    Clock c;
    ModuleTest::TestCore core;
    struct Case {
        uint64_t samples;
        int32_t steps;
    };
    // Steps are the number of 64-sample entries a block retires, rounded up: 65 samples give 2, 16
    // give 1, and 64064 give 1001.
    const Case cases[] = {{512, 8}, {16, 1}, {64, 1}, {65, 2}, {4096, 64}, {64000, 1000}, {64064, 1001}};
    for (const Case& k : cases) {
        PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStart, nullptr);
        measure(w, k.samples, 1000, 48000.0);
        // The ring index wraps, so the expected step count is reduced modulo kRingEntries; the
        // sample count is attached to the check to name a failing case.
        BOOST_TEST(w.getRingIndex() == k.steps % PX_StopWatch::kRingEntries, k.samples);
        BOOST_TEST(w.getSampleSum() == k.samples);
    }
}

BOOST_AUTO_TEST_CASE(the_load_is_computed_in_double_precision) {
    Clock c;
    ModuleTest::TestCore core;
    PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStart, nullptr);
    // 1.5 microseconds per sample at 44100 Hz: 6.615 percent of real time, not the 4.41 percent a
    // truncation to whole microseconds per sample would give.
    measure(w, 1000, 1500000, 44100.0);
    BOOST_TEST(w.cpuLoad == 6.615, boost::test_tools::tolerance(1e-9));
    // After a single block the peak equals the current load.
    BOOST_TEST(w.maxCpuLoad == w.cpuLoad);
    measure(w, 1000, 500000, 44100.0); // the window averages: 2 ms over 2000 samples
    BOOST_TEST(w.cpuLoad == 4.41, boost::test_tools::tolerance(1e-9));
    // maxCpuLoad keeps the 6.615 peak while the window average falls to 4.41.
    BOOST_TEST(w.maxCpuLoad == 6.615, boost::test_tools::tolerance(1e-9));
}

BOOST_AUTO_TEST_CASE(the_window_forgets_what_lies_64000_samples_back) {
    Clock c;
    ModuleTest::TestCore core;
    PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStart, nullptr);
    // 64 samples over 640000 ns, which is 10 us per sample.
    measure(w, 64, 64000 * 10, 48000.0); // a slow first block
    // 1000 blocks of 64 samples fill the window to exactly 64000 samples, so the slow block is
    // still counted.
    for (int i = 0; i < 999; ++i) measure(w, 64, 64000, 48000.0);
    BOOST_TEST(w.getSampleSum() == 64000u);
    measure(w, 64, 64000, 48000.0); // retires the slow block
    // After the slow block leaves, the window holds 1000 blocks of 64000 ns each.
    BOOST_TEST(w.getElapsedSum() == 64000u * 1000u);
    BOOST_TEST(w.cpuLoad == 4.8, boost::test_tools::tolerance(1e-9)); // 1 us per sample at 48 kHz
}

BOOST_AUTO_TEST_CASE(the_sums_stay_the_sums_of_the_entries) {
    Clock c;
    ModuleTest::TestCore core;
    PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStart, nullptr);
    // A fixed seed keeps the random block sizes the same on every run.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> samples(0, 5000), ns(0, 100000);
    // A window long enough to hold everything: the sums equal the totals.
    uint64_t totalSamples = 0, totalNs = 0;
    for (int i = 0; i < 20; ++i) {
        // Every fifth block has zero samples; its time must still reach the elapsed sum.
        const uint64_t s = i % 5 == 0 ? 0 : static_cast<uint64_t>(samples(gen));
        const uint64_t t = static_cast<uint64_t>(ns(gen));
        measure(w, s, t, 48000.0);
        totalSamples += s;
        totalNs += t;
    }
    BOOST_TEST(w.getSampleSum() == totalSamples);
    BOOST_TEST(w.getElapsedSum() == totalNs);
}

BOOST_AUTO_TEST_CASE(misordered_starts_and_stops_are_logged_and_ignored) {
    Clock c;
    ModuleTest::TestCore core;
    PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStart, nullptr);
    measure(w, 64, 64000, 48000.0);
    const double load = w.cpuLoad;
    {
        PX_Test::LogCapture log;
        w.startStop(PX_StopWatch::kModeStop, 64, 48000.0);
        BOOST_TEST(log.contains("StopWatch watch: watch stopped while idle"));
        BOOST_TEST(w.cpuLoad == load);
    }
    w.startStop(PX_StopWatch::kModeStart, 64, 48000.0);
    // The comma expression first moves the clock 1000 ns into the running measurement, then reads
    // its elapsed time.
    const uint64_t elapsed = (now += 1000, w.getElapsed());
    PX_Test::LogCapture log;
    w.startStop(PX_StopWatch::kModeStart, 64, 48000.0);
    BOOST_TEST(log.contains("StopWatch watch: watch started while running"));
    BOOST_TEST(w.getElapsed() == elapsed); // the measurement in progress is kept
    // Mode 7 is neither start nor stop, so the running watch stays running.
    w.startStop(7, 64, 48000.0);           // other modes do nothing
    BOOST_TEST(w.isRunning());
}

BOOST_AUTO_TEST_CASE(a_chain_of_watches_acts_on_its_root) {
    Clock c;
    ModuleTest::TestCore core;
    // start is linked to root and stop to start; calls on either reach the root.
    PX_StopWatch root(&core, "root: root", PX_StopWatch::kModeStart, nullptr);
    PX_StopWatch start(&core, "start: start", PX_StopWatch::kModeStart, &root);
    PX_StopWatch stop(&core, "stop: stop", PX_StopWatch::kModeStop, &start);
    PX_ProcessDescription pd;
    pd.sampleRateD = 48000.0;
    int32_t first = 0, chunks = 4;
    // Processing the start watch starts the root, which stop also reports as running.
    start.process(&first, &chunks, nullptr, &pd);
    BOOST_TEST(root.isRunning());
    BOOST_TEST(stop.isRunning());
    now += 64000;
    BOOST_TEST(stop.getElapsed() == 64000u);
    stop.process(&first, &chunks, nullptr, &pd);
    BOOST_TEST(!root.isRunning());
    // Four chunks are counted as 64 samples on the root; 64000 ns over 64 samples is 1 us per
    // sample, which is 4.8 percent at 48 kHz.
    BOOST_TEST(root.getSampleSum() == 64u);
    BOOST_TEST(root.cpuLoad == 4.8, boost::test_tools::tolerance(1e-9));
    // The watch in the middle of the chain records nothing of its own.
    BOOST_TEST(start.getSampleSum() == 0u);
}

BOOST_AUTO_TEST_CASE(counter_readings_convert_without_overflow) {
    // A nanosecond counter after 100 days: counter x 1000000 does not fit 64 bits.
    const uint64_t hundredDays = 100ull * 86400ull * 1000000000ull;
    // Ticks of a 1 GHz counter become nanoseconds truncated to whole microseconds: 1234567 becomes
    // 1234000.
    BOOST_TEST(PX_StopWatch::countsToTime(hundredDays + 1234567, 1000000000u) == hundredDays + 1234000);
    // 30000001 ticks at 10 MHz are 3.0000001 s, truncated to 3000000000 ns.
    BOOST_TEST(PX_StopWatch::countsToTime(30000001, 10000000u) == 3000000000ull); // 10 MHz counter
    BOOST_TEST(PX_StopWatch::countsToTime(UINT64_MAX, 1000000000u) % 1000u == 0u);
    // A counter frequency of zero yields zero.
    BOOST_TEST(PX_StopWatch::countsToTime(5, 0) == 0u);
}

BOOST_AUTO_TEST_CASE(construction_and_destruction) {
    ModuleTest::TestCore core;
    {
        // A default-constructed watch has the name "StopWatch", is running and has no core.
        PX_StopWatch alone;
        BOOST_TEST(std::string(alone.getName()) == "StopWatch");
        BOOST_TEST(alone.isRunning());
        BOOST_TEST(alone.getAudioMan() == nullptr);
    }
    PX_Test::LogCapture log;
    {
        // A watch built in kModeStop starts idle.
        PX_StopWatch w(&core, "watch: watch", PX_StopWatch::kModeStop, nullptr);
        BOOST_TEST(!w.isRunning());
        BOOST_TEST(w.getAuxValue() == 1);
        BOOST_TEST(w.getNumChannels() == 2);
        BOOST_TEST((w.typeMask & 0x10u) == 0x10u);
        BOOST_TEST(w.getMode() == PX_StopWatch::kModeStop);
        // The destructor logs the peak load with two decimals, as the check after the block shows.
        w.maxCpuLoad = 12.5;
    }
    BOOST_TEST(log.contains("max CPU @ watch: watch: 12.50"));
    // The real clock: microsecond resolution in nanoseconds, never going back.
    const uint64_t a = PX_StopWatch::getTime();
    const uint64_t b = PX_StopWatch::getTime();
    BOOST_TEST(a % 1000u == 0u);
    BOOST_TEST(b >= a);
}

BOOST_AUTO_TEST_SUITE_END()
