#include "ObjectLibrary/PX_SampleDelay.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The text a failed assertion throws, or "" when the call throws nothing.
template <typename F>
std::string assertionOf(F&& f) {
    PX_Test::LogCapture log;
    try {
        f();
    } catch (const char* message) {
        return message;
    }
    return "";
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool guardsIntact(const PX_SampleDelay& sd) {
    return sd.data[-1] == PX_SampleDelay::kGuardBefore && sd.data[sd.max] == PX_SampleDelay::kGuardAfter;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_SampleDelay_suite)

BOOST_AUTO_TEST_CASE(construction_guards_and_ownership) {
    const int before = PX_STD::getLiveBlocks();
    {
        PX_SampleDelay sd(16);
        BOOST_TEST(sd.max == 16);
        BOOST_TEST(sd.mask == 15);
        BOOST_TEST(sd.len == 15);
        BOOST_TEST(sd.pos == 0);
        BOOST_TEST(sd.owned == 1);
        BOOST_TEST(guardsIntact(sd));
        for (int i = 0; i < 16; ++i) BOOST_TEST(sd.data[i] == 0.0f);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 1);

        // The same size again keeps the block; another size replaces it.
        const float* ring = sd.data;
        sd.write(3.0f);
        sd.init(16);
        BOOST_TEST(sd.data == ring);
        BOOST_TEST(sd.data[0] == 0.0f);
        BOOST_TEST(sd.pos == 0);
        sd.init(64);
        BOOST_TEST(sd.max == 64);
        BOOST_TEST(guardsIntact(sd));
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 1);

        // A borrowed ring is never freed, and init gives it up for a block of its own.
        float borrowed[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        PX_SampleDelay over(8, borrowed);
        BOOST_TEST(over.owned == 0);
        BOOST_TEST(over.mask == 7);
        BOOST_TEST(borrowed[7] == 0.0f); // cleared
        over.init(8);
        BOOST_TEST(over.data != borrowed);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 2);
    }
    BOOST_TEST(PX_STD::getLiveBlocks() == before);

    // Zeroed bytes are an empty line; releasing or clearing one is harmless.
    PX_SampleDelay empty;
    empty.clear();
    empty.release();
    BOOST_TEST(empty.data == nullptr);
}

BOOST_AUTO_TEST_CASE(lengths_below_one_are_refused_before_allocating) {
    const int before = PX_STD::getLiveBlocks();
    float ring[4] = {};
    for (int n : {0, -1, std::numeric_limits<int>::min()}) {
        BOOST_TEST(endsWith(assertionOf([n] { delete new PX_SampleDelay(n); }), "\"inMax > 0\""));
        BOOST_TEST(endsWith(assertionOf([&] { delete new PX_SampleDelay(n, ring); }), "\"inMax > 0\""));
        PX_SampleDelay sd(4);
        BOOST_TEST(endsWith(assertionOf([&] { sd.init(n); }), "\"inMax > 0\""));
        BOOST_TEST(sd.max == 4); // the line it had is kept
    }
    BOOST_TEST(PX_STD::getLiveBlocks() == before);

    PX_Test::LogCapture log;
    PX_SampleDelay noRing(8, nullptr);
    BOOST_TEST(noRing.data == nullptr);
    BOOST_TEST(log.contains("no ring given"));
}

// A ring of one slot: read reaches back exactly one write.
BOOST_AUTO_TEST_CASE(single_slot) {
    PX_SampleDelay sd(1);
    BOOST_TEST(sd.mask == 0);
    BOOST_TEST(sd.len == 0);
    BOOST_TEST(sd.max == 1);
    sd.clear();
    sd.write(99);
    BOOST_TEST(sd.read() == 99);
    BOOST_TEST(sd.read(88) == 99);
    BOOST_TEST(sd.read_ix(0) == 88);
    BOOST_TEST(sd.readF(0) == 88);
    BOOST_TEST(guardsIntact(sd));
}

// Whole-sample reads over a full ring (len 7) and over a shortened delay (len 4).
BOOST_AUTO_TEST_CASE(integer_reads) {
    for (int len : {7, 4}) {
        PX_SampleDelay sd(8);
        if (len != 7) sd.set(len);
        const int n = len + 1;
        for (int base : {0, 100}) {
            for (int i = 0; i < n; ++i) {
                sd.write(static_cast<float>(i + base));
                for (int j = 0; j <= i; ++j) BOOST_TEST(sd.read_ix(j) == i - j + base, "len " << len);
            }
        }
        // read (x) hands back the sample of len + 1 writes before it.
        for (int i = 0; i < n; ++i) {
            BOOST_TEST(sd.read(static_cast<float>(i + 1000)) == i + 100, "len " << len);
            BOOST_TEST(sd.read_ix(0) == i + 1000);
        }
        BOOST_TEST(sd.mask == 7);
    }
}

BOOST_AUTO_TEST_CASE(set_lengths_and_masks) {
    struct Step {
        int length, mask, expectMask, expectLen;
    };
    const Step steps[] = {{0, -1, 15, 0}, {8, -1, 15, 8},   {15, -1, 15, 15}, {0, 0, 0, 0},
                          {7, 7, 7, 7},   {15, 15, 15, 15}, {3, -1, 15, 3},   {7, -1, 15, 7}};
    PX_SampleDelay sd(16);
    PX_Test::LogCapture log;
    for (const Step& s : steps) {
        BOOST_TEST(sd.set(s.length, s.mask) == s.expectLen);
        BOOST_TEST(sd.mask == s.expectMask);
        BOOST_TEST(sd.len == s.expectLen);
        BOOST_TEST(sd.max == 16);
    }
    BOOST_TEST(log.text().empty()); // no length above its mask

    struct Refused {
        int length, mask;
        const char* assertion;
    };
    const Refused refused[] = {
        {-1, -1, "\"inLen >= 0\""},    {1, 2, "\"!foundZero\""},  {4, 5, "\"!foundZero\""},
        {4, 31, "\"newmask <= max\""}, {4, 16, "\"!foundZero\""}, {4, 6, "\"!foundZero\""},
        {-5, 3, "\"inLen >= 0\""},
    };
    for (const Refused& r : refused) {
        sd.set(7, 7);
        BOOST_TEST(endsWith(assertionOf([&] { sd.set(r.length, r.mask); }), r.assertion), r.mask);
        // Nothing is stored by a refused call.
        BOOST_TEST(sd.mask == 7);
        BOOST_TEST(sd.len == 7);
    }

    // A mask of the form 2^k - 1 equal to the ring size would reach past the ring.
    PX_SampleDelay one(1);
    BOOST_TEST(endsWith(assertionOf([&] { one.set(0, 1); }), "\"newmask < max\""));
    BOOST_TEST(one.mask == 0);
    one.write(5.0f);
    BOOST_TEST(guardsIntact(one));
}

BOOST_AUTO_TEST_CASE(set_beyond_the_mask_logs_and_clamps) {
    PX_SampleDelay sd(4096);
    PX_Test::LogCapture log;
    BOOST_TEST(sd.set(5000, -1) == 4095);
    BOOST_TEST(sd.len == 4095);
    BOOST_TEST(log.contains("sampleDelay::set(): inLen (5000) >= mask (4095)"));
}

// The sample written at tick t comes out at tick t + delay + 1.
BOOST_AUTO_TEST_CASE(tick_delays_by_length_plus_one) {
    PX_SampleDelay sd(4096);
    sd.set(16);
    int seenAt = -1;
    for (int t = 0; t < 100; ++t) {
        const float y = sd.tick(t == 10 ? 1.0f : 0.0f);
        if (y != 0.0f) {
            BOOST_TEST(seenAt == -1);
            seenAt = t;
        }
    }
    BOOST_TEST(seenAt == 27);
}

BOOST_AUTO_TEST_CASE(fractional_reads) {
    PX_SampleDelay sd(2);
    sd.write(5);
    sd.write(6);
    BOOST_TEST(sd.pos == 0);
    struct Case {
        float delay, expected;
        int len;
    };
    const Case cases[] = {
        {0.0f, 6.0f, 0}, {1.0f, 5.0f, 1}, {0.5f, 5.5f, 0}, {0.1f, 5.9f, 0}, {-0.0f, 6.0f, 0}};
    for (const Case& c : cases) {
        BOOST_TEST(sd.readF(c.delay) == c.expected, "delay " << c.delay);
        BOOST_TEST(sd.len == c.len);
    }

    // Between older samples of a longer ring, and a delay that is not a number reads nothing
    // outside the ring.
    PX_SampleDelay longer(8);
    for (int i = 1; i <= 10; ++i) longer.write(static_cast<float>(i));
    BOOST_TEST(longer.readF(2.25f) == 7.75f);
    BOOST_TEST(longer.len == 2);
    BOOST_TEST(std::isnan(longer.readF(std::numeric_limits<float>::quiet_NaN())));
    BOOST_TEST(longer.len == 0);
    longer.readF(1e30f);
    longer.readF(-5.0f);
    longer.clear();
    BOOST_TEST(longer.pos >= 0);
    BOOST_TEST(longer.pos <= longer.mask);
    BOOST_TEST(guardsIntact(longer));
}

BOOST_AUTO_TEST_CASE(clear_puts_the_position_at_the_length) {
    PX_SampleDelay sd(8);
    for (int i = 0; i < 5; ++i) sd.write(1.0f);
    sd.lastValue = 2.0f;
    sd.set(3);
    sd.clear();
    BOOST_TEST(sd.pos == 3);
    BOOST_TEST(sd.lastValue == 0.0f);
    for (int i = 0; i < 8; ++i) BOOST_TEST(sd.data[i] == 0.0f);
    PX_Test::LogCapture log;
    sd.set(7, 3); // len limited to the smaller mask
    BOOST_TEST(log.contains("inLen (7) >= mask (3)"));
    sd.clear();
    BOOST_TEST(sd.pos == 3);
    BOOST_TEST(guardsIntact(sd));
}

// The core's latency compensation: the output is the input of exactly `latency` frames earlier,
// across blocks of any length, in place or not, and continuing what writeBlock stored.
BOOST_AUTO_TEST_CASE(latency_compensation_is_exact) {
    for (int latency : {0, 1, 16, 37, 4095, 4096}) {
        PX_SampleDelay sd(4096);
        std::vector<float> history;
        int t = 0;
        auto signal = [](int i) { return static_cast<float>(i % 5000 + 1); };
        const int blocks[] = {100, 7, 512, 1, 4096, 333, 64};
        for (int b = 0; b < 7; ++b) {
            const int n = blocks[b];
            std::vector<float> in(n), out(n, -1.0f);
            for (int i = 0; i < n; ++i) in[i] = signal(t + i);
            if (b == 2) {
                sd.writeBlock(in.data(), n); // not bypassed: only stored
            } else if (b % 2) {
                sd.delayBlock(in.data(), in.data(), n, latency); // in place
                out = in;
            } else {
                sd.delayBlock(in.data(), out.data(), n, latency);
            }
            if (b != 2)
                for (int i = 0; i < n; ++i) {
                    const int src = t + i - latency;
                    BOOST_TEST(out[i] == (src < 0 ? 0.0f : signal(src)),
                               "latency " << latency << " t " << t + i);
                }
            t += n;
        }
        BOOST_TEST(guardsIntact(sd));
    }

    // Beyond the ring: limited to the ring's size, without a log line.
    PX_SampleDelay sd(16);
    PX_Test::LogCapture log;
    std::vector<float> in(64), out(64);
    for (int i = 0; i < 64; ++i) in[i] = static_cast<float>(i + 1);
    sd.delayBlock(in.data(), out.data(), 64, 1000);
    BOOST_TEST(out[16] == 1.0f);
    BOOST_TEST(sd.len == 15);
    BOOST_TEST(log.text().empty());

    // Missing buffers or an empty line change nothing.
    PX_SampleDelay empty;
    empty.delayBlock(in.data(), out.data(), 64, 4);
    empty.writeBlock(in.data(), 64);
    sd.delayBlock(nullptr, out.data(), 64, 4);
    sd.delayBlock(in.data(), nullptr, 64, 4);
    sd.writeBlock(nullptr, 64);
    BOOST_TEST(out[16] == 1.0f);
}

// Clearing writes only the slots some write may have reached, and still leaves every slot up to
// the mask zero: after the line's own writes, after stores through `data` that were marked, and
// after a shorter mask hid samples that a longer one shows again.
BOOST_AUTO_TEST_CASE(clear_zeroes_whatever_writes_reached) {
    const auto zeroTo = [](const PX_SampleDelay& sd, int32_t last) {
        for (int32_t i = 0; i <= last; ++i)
            if (sd.data[i] != 0.0f) return false;
        return true;
    };
    PX_SampleDelay sd(1 << 16); // a fresh ring, zero from the allocator, nothing written
    BOOST_TEST(sd.written == 0);
    BOOST_TEST(zeroTo(sd, sd.max - 1));
    sd.clear();
    BOOST_TEST(sd.written == 0);

    for (int i = 0; i < 100; ++i) sd.write(1.0f);
    BOOST_TEST(sd.written == sd.max);
    sd.clear();
    BOOST_TEST(zeroTo(sd, sd.max - 1));
    BOOST_TEST(sd.written == 0);

    // Samples beyond a shorter mask come back into view with the longer one: cleared then.
    sd.data[40000] = 2.0f;
    sd.markWritten();
    sd.set(1023, 1023);
    sd.clear();
    BOOST_TEST(sd.data[40000] == 2.0f); // beyond the mask, as before
    BOOST_TEST(sd.written == sd.max);
    sd.set(sd.max - 1, sd.max - 1);
    sd.clear();
    BOOST_TEST(zeroTo(sd, sd.max - 1));

    // A short mask written, then the long one: only the short part needed writing.
    sd.set(1023, 1023);
    for (int i = 0; i < 2000; ++i) sd.write(3.0f);
    BOOST_TEST(sd.written == 1024);
    sd.set(sd.max - 1, sd.max - 1);
    sd.clear();
    BOOST_TEST(zeroTo(sd, sd.max - 1));

    // The same size again at set-up clears what was written and keeps the block.
    for (int i = 0; i < 10; ++i) sd.tick(4.0f);
    const float* ring = sd.data;
    sd.init(1 << 16);
    BOOST_TEST(sd.data == ring);
    BOOST_TEST(zeroTo(sd, sd.max - 1));
    BOOST_TEST(guardsIntact(sd));

    // Touching the pages leaves the samples as they are.
    sd.write(5.0f);
    sd.touch();
    BOOST_TEST(sd.data[0] == 5.0f);
    BOOST_TEST(zeroTo(sd, 0) == false);
    BOOST_TEST(guardsIntact(sd));
}

// writeBlock stores what `write` stores frame by frame, from any position, for runs shorter and
// longer than the ring, and leaves the position where `write` would.
BOOST_AUTO_TEST_CASE(write_block_stores_as_write_does) {
    for (const int32_t start : {0, 5, 15})
        for (const int32_t frames : {0, 1, 7, 11, 16, 17, 40}) {
            PX_SampleDelay block(16), single(16);
            for (int32_t i = 0; i < start; ++i) {
                block.write(-1.0f);
                single.write(-1.0f);
            }
            std::vector<float> in(static_cast<std::size_t>(frames));
            for (int32_t i = 0; i < frames; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
            block.writeBlock(in.data(), frames);
            for (const float x : in) single.write(x);
            BOOST_TEST(block.pos == single.pos, "start " << start << " frames " << frames);
            for (int32_t i = 0; i < 16; ++i)
                BOOST_TEST(block.data[i] == single.data[i], "start " << start << " frames " << frames);
            BOOST_TEST(guardsIntact(block));
        }
}

BOOST_AUTO_TEST_SUITE_END()
