/*
 * Tests PX_MarloDelayLine, a power-of-two ring of floats with a guard value on each side, a mask
 * that marks the active part of the allocation, and an owned flag that decides whether release
 * frees the ring. The tests check init, reuse and growth of the allocation, fractional reads
 * behind the newest sample, and the effect of resize and clear.
 */
#include "Marlo/PX_MarloDelayLine.h"
#include "PX_TestSupport.h"
#include "PlexarFrame/PX_STD.h"

#include <boost/test/unit_test.hpp>

#include <string>

namespace {
// Frees the ring on scope exit, so the live-block counts in each test return to their starting
// value.
struct Line : PX_MarloDelayLine {
    Line() : PX_MarloDelayLine{} {}
    ~Line() { release(); }
};
} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloDelayLine_suite)

BOOST_AUTO_TEST_CASE(init_guards_and_release) {
    const int before = PX_STD::getLiveBlocks();
    {
        Line line;
        line.init(16);
        BOOST_TEST(line.size == 16);
        BOOST_TEST(line.mask == 15);
        BOOST_TEST(line.delay == 15);
        BOOST_TEST(line.writeIndex == 0);
        BOOST_TEST(line.owned == 1);
        // Guard values sit one slot before and one slot past the ring, and they move with it when
        // it grows (checked again at 442).
        BOOST_TEST(line.data[-1] == 1337.0f);
        BOOST_TEST(line.data[16] == 1138.0f);
        for (int i = 0; i < 16; ++i) BOOST_TEST(line.data[i] == 0.0f);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 1);
        // A smaller length reuses the ring; a larger one replaces it.
        line.init(8);
        // The allocation keeps 16 slots while the mask narrows the active ring to 8.
        BOOST_TEST(line.size == 16);
        BOOST_TEST(line.mask == 7);
        line.init(32);
        BOOST_TEST(line.size == 32);
        BOOST_TEST(line.data[32] == 1138.0f);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 1);
        // A ring that is not the record's own is left alone by release.
        Line borrowed;
        // Here owned stays 0, so release only forgets the pointer and the block count is
        // unchanged.
        borrowed.data = line.data;
        borrowed.mask = 31;
        borrowed.release();
        BOOST_TEST(borrowed.data == nullptr);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 1);
    }
    BOOST_TEST(PX_STD::getLiveBlocks() == before);
}

BOOST_AUTO_TEST_CASE(bad_lengths_fail_the_assertion) {
    // A length of zero, a negative length, or a length that is not a power of two each raises a
    // message and leaves no ring.
    for (int n : {0, -4, 12}) {
        Line line;
        PX_Test::LogCapture log;
        std::string message;
        try {
            line.init(n);
        } catch (const char* m) {
            message = m;
        }
        BOOST_TEST(!message.empty(), n);
        BOOST_TEST(line.data == nullptr);
    }
    Line zero;
    PX_Test::LogCapture log;
    try {
        zero.init(0);
    } catch (const char*) {}
    BOOST_TEST(log.contains("inMax > 0"));
}

BOOST_AUTO_TEST_CASE(fractional_reads) {
    Line line;
    line.init(8);
    for (int i = 1; i <= 10; ++i) line.write(static_cast<float>(i));
    // Newest is 10; d samples behind it, interpolated towards the older neighbour.
    BOOST_TEST(line.read(0.0f) == 10.0f);
    // After writing 1 to 10 into 8 slots, 3 is the oldest value left. At 2.25 behind, the read
    // blends 8 and 7 to give 7.75, and the whole part 2 is stored in delay.
    BOOST_TEST(line.read(2.0f) == 8.0f);
    BOOST_TEST(line.read(2.25f) == 7.75f);
    BOOST_TEST(line.delay == 2);
    BOOST_TEST(line.read(6.5f) == 3.5f);
    // The ring wraps: 7 behind is the oldest of 8.
    BOOST_TEST(line.read(7.0f) == 3.0f);
}

BOOST_AUTO_TEST_CASE(resize_and_clear) {
    Line line;
    line.resize(4); // no ring: nothing happens
    BOOST_TEST(line.mask == 0);
    line.init(64);
    for (int i = 0; i < 64; ++i) line.write(1.0f);
    // Shrinking zeroes only the new active slots and sets writeIndex and delay to the new mask.
    // Slot 20 keeps its 1.
    line.resize(16);
    BOOST_TEST(line.mask == 15);
    BOOST_TEST(line.delay == 15);
    BOOST_TEST(line.writeIndex == 15);
    for (int i = 0; i < 16; ++i) BOOST_TEST(line.data[i] == 0.0f);
    BOOST_TEST(line.data[20] == 1.0f); // outside the active ring
    // The mask is capped by the allocation (64), and 48 gives a mask of 31.
    line.resize(1000);
    BOOST_TEST(line.mask == 63);
    line.resize(48);
    BOOST_TEST(line.mask == 31);
    line.write(5.0f);
    line.lastValue = 2.0f;
    // Clear zeroes the active slots and lastValue and puts writeIndex back at the mask, even after
    // the write above.
    line.clear();
    BOOST_TEST(line.lastValue == 0.0f);
    BOOST_TEST(line.writeIndex == 31);
    for (int i = 0; i < 32; ++i) BOOST_TEST(line.data[i] == 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()
