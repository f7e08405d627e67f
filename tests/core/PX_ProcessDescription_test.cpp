/*
 * Checks the process record that sits at the head of one allocated block. It covers the record's
 * fixed version, the rate fields filled from one sample rate, and the byte size a layout needs. It
 * covers the order and 16-byte alignment of the regions carved out after the header, the indexing
 * of carry buffers, and the refusal of layouts that do not fit. It also covers setCurrentQuarter's
 * tracking of host position and bar start. Block hands createInBlock a zeroed buffer that begins
 * at a chosen misalignment, and captureStdout sends descriptor 1 to a temporary file so a test can
 * show that nothing was printed.
 */
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using PD = PX_ProcessDescription;

// A zeroed block of the size the layout asks for, started `offset` bytes past a 16-byte boundary.
class Block {
public:
    // Allocates offset extra bytes so start_ can sit offset bytes in and still have the full size_
    // after it; the loop zeroes only that usable part.
    Block(const PD::Layout& layout, std::size_t offset) : size_(PD::getBlockSize(layout)) {
        raw_ = static_cast<unsigned char*>(PX_MALLOC(size_ + offset));
        start_ = raw_ + offset;
        for (std::size_t i = 0; i < size_; ++i) start_[i] = 0;
    }
    // Frees raw_, the pointer the allocator returned, never start_.
    ~Block() { PX_FREE(raw_); }
    // Copying is deleted because two copies would free raw_ twice.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    unsigned char* start() const { return start_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    unsigned char* raw_;
    unsigned char* start_;
};

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// What the process writes to its standard output while f runs.
template <typename F>
std::string captureStdout(F&& f) {
    // Flushes before redirecting so that output buffered earlier goes to the real standard output
    // and not into the capture.
    std::fflush(stdout);
    char path[] = "/tmp/px_stdout_XXXXXX";
    // mkstemp replaces the XXXXXX in path with a unique name and opens the file; path is kept to
    // unlink it at the end.
    const int file = mkstemp(path);
    // Keeps a duplicate of descriptor 1 so the original output can be put back after f runs.
    const int saved = dup(1);
    dup2(file, 1);
    f();
    // Flushes again so that everything f printed through stdio reaches the file before descriptor
    // 1 is restored.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    // The writes left the shared file offset at the end, so it is rewound before reading.
    lseek(file, 0, SEEK_SET);
    char buffer[512];
    for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(file);
    unlink(path);
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ProcessDescription_suite)

BOOST_AUTO_TEST_CASE(version_is_a_constant_of_the_record_type) {
    PD pd;
    const uint32_t version = pd.getVersion();
    // Both checks state one value, once in hex and once in decimal.
    BOOST_TEST(version == 0x00020406u);
    BOOST_TEST(version == 132102u);
}

// The regions follow the header in order, each where the one before ends, inside the block.
BOOST_AUTO_TEST_CASE(a_sample_rate_fills_every_rate_field) {
    PX_ProcessDescription pd;
    pd.reserved0 = 96000.0f;
    pd.setSampleRate(48000.0);
    BOOST_TEST(pd.sampleRate == 48000.0f);
    // The float period is compared with the double period rounded to float, so no tolerance is
    // needed.
    BOOST_TEST(pd.samplePeriod == static_cast<float>(1.0 / 48000.0));
    BOOST_TEST(pd.sampleRateD == 48000.0);
    BOOST_TEST(pd.samplePeriodD == 1.0 / 48000.0);
    BOOST_TEST(pd.sampleRateInt == 48000);
    BOOST_TEST(pd.reserved1 == 2.0f);
}

BOOST_AUTO_TEST_CASE(regions_are_laid_out_in_order) {
    PD::Layout layout;
    layout.numChannels = 2;
    layout.numCircuitChannels = 6;
    layout.numModulationBuffers = 5;
    layout.numModulationSources = 3;
    layout.numModulationRecords = 4;
    layout.numModulationCircuits = 3;
    layout.moduleDataSize = 4096;
    layout.parameterBlockSize = 512;

    // Worked for this layout: (2 * 11 + 6) * 256 = 7168, and 5 * 68 = 340 covers five 16-float
    // modulation buffers plus their 4-byte table entries (320 + 20). 2 * 3 * 4 * 4 = 96 is the
    // apply and restore lists of four ints per circuit, and 3 * 3 * 4 = 36 is circuitModuleIndex,
    // applyCount and restoreCount.
    const std::size_t expected = (2 * 11 + 6) * 256 + 5 * 68 + 4 * sizeof(PX_ModulationRecord) + sizeof(PD) +
                                 2 * 3 * 4 * 4 + 3 * 3 * 4 + 4096 + 512 + 256;
    BOOST_TEST(PD::getBlockSize(layout) == expected);

    // Each start offset misaligns the block differently, so createInBlock must round the header up
    // to the next 16-byte boundary, at most 15 bytes in.
    for (std::size_t offset : {0u, 4u, 8u, 12u}) {
        Block block(layout, offset);
        PD::Regions regions;
        PD* pd = PD::createInBlock(block.start(), block.size(), layout, &regions);
        const std::uintptr_t begin = address(block.start());
        BOOST_TEST(address(pd) % 16 == 0);
        BOOST_TEST(address(pd) >= begin);
        BOOST_TEST(address(pd) - begin < 16);

        // p starts just past the header and walks the expected regions in order.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pd) + sizeof(PD);
        // Checks that a region begins exactly where the previous one ended, then moves p on by
        // that region's byte size.
        auto expectAt = [&p](const void* where, std::size_t bytes, const char* what) {
            BOOST_TEST(address(where) == address(p), what);
            p += bytes;
        };
        expectAt(pd->modulationBuffers, 5 * 16 * 4, "modulation buffers");
        expectAt(regions.latencyCarryBuffers, 2 * 192 * 4, "latency carries");
        // Work buffers hold 64 floats per circuit channel and per main channel: (6 + 2) * 64 * 4 =
        // 2048 bytes.
        expectAt(pd->workBuffers, (6 + 2) * 64 * 4, "work buffers");
        expectAt(pd->scratchBuffers, 2 * 256 * 4, "scratch buffers");
        expectAt(pd->modulationRecords, 4 * sizeof(PX_ModulationRecord), "modulation records");
        expectAt(pd->circuitModuleIndex, 3 * 4, "circuitModuleIndex");
        expectAt(pd->applyCount, 3 * 4, "applyCount");
        expectAt(pd->applyList, 3 * 4 * 4, "applyList");
        expectAt(pd->restoreCount, 3 * 4, "restoreCount");
        expectAt(pd->restoreList, 3 * 4 * 4, "restoreList");
        expectAt(pd->modulationBufferTable, 5 * 4, "modulationBufferTable");
        // After the last table, the module area is rounded up to 16 bytes and runs to the exact
        // end of the block. It must still hold the module data plus the parameter block.
        BOOST_TEST(address(regions.moduleArea) % 16 == 0);
        BOOST_TEST(address(regions.moduleArea) >= address(p));
        BOOST_TEST(address(regions.moduleArea) - address(p) < 16);
        BOOST_TEST(address(regions.moduleArea) + regions.moduleAreaSize == begin + block.size());
        BOOST_TEST(regions.moduleAreaSize >= 4096u + 512u);
        BOOST_TEST(address(pd->workBuffers) % 16 == 0);
        BOOST_TEST(address(pd->scratchBuffers) % 16 == 0);

        BOOST_TEST(pd->numModulationBuffers == 5);
        BOOST_TEST(pd->numModulationSources == 3);
        BOOST_TEST(pd->numCircuitChannels == 6);
        BOOST_TEST(pd->numModulationRecords == 4);
        BOOST_TEST(pd->numModulationCircuits == 3);
        // These are defaults that createInBlock sets itself: smooth controllers, tempo 120, four
        // quarters per bar, position zero, records with target -1, and no output pointers.
        BOOST_TEST(pd->controllerSmoothing == PD::kSmoothingSmooth);
        BOOST_TEST(pd->tempo == 120.0);
        BOOST_TEST(pd->quartersPerBar == 4.0f);
        BOOST_TEST(pd->position == 0.0);
        for (int r = 0; r < 4; ++r) BOOST_TEST(pd->modulationRecords[r].target == -1);
        for (float* out : pd->outputs) BOOST_TEST(out == nullptr);
    }
}

// Each carry kind takes numChannels * 64 floats, in the order output, input, side chain, and
// channel c sits at c * 64 within its kind. For example, input channel 2 of 4 is at 256 + 128 =
// 384, and side-chain channel 1 is at 512 + 64 = 576.
BOOST_AUTO_TEST_CASE(carry_buffers_follow_each_other_by_kind) {
    float region[4 * 3 * 64];
    BOOST_TEST(PD::getCarryBuffer(region, 4, PD::kOutputCarry, 0) == region);
    BOOST_TEST(PD::getCarryBuffer(region, 4, PD::kOutputCarry, 3) == region + 192);
    BOOST_TEST(PD::getCarryBuffer(region, 4, PD::kInputCarry, 0) == region + 256);
    BOOST_TEST(PD::getCarryBuffer(region, 4, PD::kInputCarry, 2) == region + 384);
    BOOST_TEST(PD::getCarryBuffer(region, 4, PD::kSideChainCarry, 1) == region + 576);
}

BOOST_AUTO_TEST_CASE(layouts_that_do_not_fit_are_refused) {
    PD::Layout layout;
    layout.moduleDataSize = 64;
    // The block is exactly getBlockSize bytes long, so offering size - 1 must be refused.
    Block block(layout, 0);
    PX_Test::LogCapture log;
    BOOST_CHECK_THROW(PD::createInBlock(block.start(), block.size() - 1, layout, nullptr), const char*);
    PD::Layout negative;
    // A negative count is refused already while sizing, before any block exists.
    negative.numCircuitChannels = -2;
    BOOST_CHECK_THROW(PD::getBlockSize(negative), const char*);
    // A null block is refused even when the stated size is ample.
    BOOST_CHECK_THROW(PD::createInBlock(nullptr, 100000, layout, nullptr), const char*);
}

BOOST_AUTO_TEST_CASE(current_quarter_follows_the_host) {
    PD pd;
    pd.setTransportDefaults();

    // A new position: taken over, marked as moved; the bar start stays where the host put it.
    setCurrentQuarter(&pd, 10.5, 8.0);
    // 10.5 is new to the record, so both position and lastHostPosition take it and the move flag
    // is raised.
    BOOST_TEST(pd.position == 10.5);
    BOOST_TEST(pd.lastHostPosition == 10.5);
    BOOST_TEST(pd.hostPositionMoved == 1);
    BOOST_TEST(pd.barStart == 8.0);

    // The same position again: not moved, and the bar start comes from the record's own position.
    pd.position = 13.25;
    // With the host repeating 10.5, the record keeps its own 13.25 and derives the bar start from
    // it: floor(13.25 / 4) * 4 = 12.
    setCurrentQuarter(&pd, 10.5, 8.0);
    BOOST_TEST(pd.hostPositionMoved == 0);
    BOOST_TEST(pd.barStart == 12.0);
    BOOST_TEST(pd.position == 13.25);

    // A bar start beyond the position steps back by whole bars.
    pd.quartersPerBar = 3.0f;
    // With 3 quarters per bar, bar start 10 lies past quarter 9 and one bar back gives 7; from
    // quarter 2 it takes three bars, 10 - 9 = 1.
    setCurrentQuarter(&pd, 9.0, 10.0);
    BOOST_TEST(pd.barStart == 7.0);
    setCurrentQuarter(&pd, 2.0, 10.0);
    BOOST_TEST(pd.barStart == 1.0);
    setCurrentQuarter(&pd, 4.0, 4.0); // exactly on the bar line: no step
    BOOST_TEST(pd.barStart == 4.0);

    setCurrentQuarter(nullptr, 1.0, 0.0); // no record: nothing happens
}

BOOST_AUTO_TEST_CASE(bars_of_no_length_become_four_quarters) {
    PD pd;
    pd.quartersPerBar = 0.0f;
    pd.position = 9.0;
    // Repeated position (both 0): the bar start is a bar line, not a division by zero.
    setCurrentQuarter(&pd, 0.0, 0.0);
    BOOST_TEST(pd.quartersPerBar == 4.0f);
    BOOST_TEST(pd.barStart == 8.0);

    pd.quartersPerBar = -3.0f;
    // A negative length is also replaced by 4, and bar start 6 lies past quarter 5, so it steps
    // back one bar to 2.
    setCurrentQuarter(&pd, 5.0, 6.0);
    BOOST_TEST(pd.quartersPerBar == 4.0f);
    BOOST_TEST(pd.barStart == 2.0);
}

BOOST_AUTO_TEST_CASE(the_step_back_gives_up_after_100000_bars) {
    PD pd;
    pd.setTransportDefaults();
    // The lines go to the framework's log, never to the host's standard output.
    PX_Test::LogCapture log;
    // Reaching quarter 1 from one million would take 249999.75 bars. The loop stops after 100000
    // bars, at 1000000 - 400000 = 600000, the value in the logged UpBeatQuarter line.
    const std::string out = captureStdout([&] { setCurrentQuarter(&pd, 1.0, 1000000.0); });
    BOOST_TEST(pd.barStart == 1000000.0 - 100000 * 4.0);
    BOOST_TEST(out.empty());
    for (const char* line : {"setCurrentQuarter - this must be endless", "UpBeatQuarter 600000.00",
                             "inQuarter 1.00", "QuartersPerBar 4.00"})
        BOOST_TEST(log.contains(line), line);

    // Just within the limit: no lines.
    log.clear();
    // From 400000 with four quarters per bar, exactly 100000 steps reach 0, so the limit is met
    // without being passed and nothing is logged.
    const std::string quiet = captureStdout([&] { setCurrentQuarter(&pd, 0.0, 400000.0); });
    BOOST_TEST(pd.barStart == 0.0);
    BOOST_TEST(quiet.empty());
    BOOST_TEST(!log.contains("this must be endless"));
}

BOOST_AUTO_TEST_SUITE_END()
