/*
 * Tests the tape record of the Marlo engine on its own: ring allocation on reset, the values reset
 * leaves, the bias waveform, tape-type set-up, head delays, ring resizing and clearing, modulation
 * reset and rate set-up. Each case builds a StateBlock and works on its tape member. Most cases
 * call reset first, because the later set-ups read the rates and rings that reset establishes. The
 * helpers fill a ring with nonzero samples and check that one is all zero.
 */
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

using TapeTest::StateBlock;

namespace {

// Only indices 0 through mask are checked, which is the active power-of-two window. The guard
// words just outside it are checked separately in the reset case.
bool allZero(const PX_SampleDelay& line) {
    for (int i = 0; i <= line.mask; ++i)
        if (line.data[i] != 0.0f) return false;
    return true;
}

// A hundred writes of 0.5 leave nonzero samples behind and move the write position, so a later
// clear or resize has something to undo.
void scribble(PX_SampleDelay& line) {
    for (int i = 0; i < 100; ++i) line.write(0.5f);
}

// An echo line is clear when every float of its ring, both channels, is zero.
bool allZero(const PX_MarloEchoLine& line) {
    return allZero(line.ring);
}

// Each write stores one stereo frame, so the echo line's pos ends at 100, as
// delay_rings_resize_and_clear expects.
void scribble(PX_MarloEchoLine& line) {
    for (int i = 0; i < 100; ++i) line.write(0.5f, -0.5f);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloTape_suite)

BOOST_AUTO_TEST_CASE(reset_allocates_the_rings_once_at_their_largest_length) {
    // The expected rise of 5 counts the state block itself plus the four rings checked below: two
    // tape rings and two echo lines.
    const int before = PX_STD::getLiveBlocks();
    {
        StateBlock s; // one tracked block itself
        PX_MarloTape& t = s->tape;
        t.reset();
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 5);
        // 2097152 is 2^21, so the mask is max minus 1, 2097151.
        BOOST_TEST(t.delayLineLength == 2097152);
        for (int ch = 0; ch < 2; ++ch) {
            BOOST_TEST(t.tapeDelay[ch].max == 2097152);
            BOOST_TEST(t.tapeDelay[ch].mask == 2097151);
            // The words just before index 0 and at index max must keep their fixed guard values,
            // which shows reset writes only inside the ring.
            BOOST_TEST(t.tapeDelay[ch].data[-1] == 1337.0f);
            BOOST_TEST(t.tapeDelay[ch].data[2097152] == 1138.0f);
        }
        // The echo lines hold 16384 stereo frames, left and right side by side.
        for (const PX_MarloEchoLine* line : {&t.bumpDelay, &t.gapDelay}) {
            BOOST_TEST(line->ring.max == 2 * 16384);
            BOOST_TEST(line->ring.mask == 2 * 16384 - 1);
            BOOST_TEST(line->pos == 0);
            BOOST_TEST(line->ring.data[-1] == 1337.0f);
            BOOST_TEST(line->ring.data[2 * 16384] == 1138.0f);
        }
        // A second reset reuses the rings; re-sizing never allocates.
        const float* ring = t.tapeDelay[0].data;
        scribble(t.tapeDelay[0]);
        t.reset();
        BOOST_TEST(t.tapeDelay[0].data == ring);
        BOOST_TEST(allZero(t.tapeDelay[0]));
        // Shrinking to 8192 and growing back to the full length only moves the mask inside the
        // existing allocation, so the live-block count is unchanged.
        t.allocateDelay(8192);
        t.allocateDelay(2097152);
        BOOST_TEST(PX_STD::getLiveBlocks() == before + 5);
    }
    // Leaving the scope frees all five blocks.
    BOOST_TEST(PX_STD::getLiveBlocks() == before);
}

BOOST_AUTO_TEST_CASE(reference_instance_keeps_short_rings) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    // The flag must be set before reset, because reset sizes the rings from it.
    t.reference = 1;
    t.reset();
    BOOST_TEST(t.delayLineLength == 8192);
    BOOST_TEST(t.tapeDelay[1].max == 8192);
    // Asking for the Delay mode's length stays within the allocation.
    t.allocateDelay(2097152);
    BOOST_TEST(t.tapeDelay[0].mask == 8191);
    BOOST_TEST(t.tapeDelay[1].mask == 8191);
}

BOOST_AUTO_TEST_CASE(reset_values) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    BOOST_TEST(t.hostRate == 44100.0f);
    // At the default host rate of 44100, the oversampled rate is 8 × 44100 = 352800 and the mid
    // rate is 2 × 44100 = 88200.
    BOOST_TEST(t.osRate == 352800.0f);
    BOOST_TEST(t.midRate == 88200.0f);
    BOOST_TEST(t.rateRatio == 1.0f); // set back after the rate set-up
    BOOST_TEST(t.speed == 1.8749f);
    BOOST_TEST(std::fabs(t.makeupGain - 3.9810717f) < 1e-6f);
    BOOST_TEST(std::fabs(t.hissLevel - PX_MarloDsp::dBToGain(-131.0f)) < 1e-12f);
    BOOST_TEST(std::fabs(t.asperityLevel - PX_MarloDsp::dBToGain(-30.0f)) < 1e-9f);
    // Keep and amount are complementary shares of 1, and the clip gain and its inverse multiply to
    // 1.
    BOOST_TEST(std::fabs(t.crosstalkKeep + t.crosstalkAmount - 1.0f) < 1e-7f);
    BOOST_TEST(std::fabs(t.compClipGain * t.compClipGainInverse - 1.0f) < 1e-6f);
    BOOST_TEST(std::fabs(t.biasLevel - 1.0f) < 1e-6f); // dB(1e-6)
    BOOST_TEST(t.compander.encThreshold == -30.0f);
    BOOST_TEST(t.compander.decThreshold == -30.0f);
    BOOST_TEST(t.gapGain == 0.05f);
    BOOST_TEST(t.bumpGain == 0.1f);
    for (int h = 0; h < 4; ++h) {
        BOOST_TEST(t.headDistance[h] == 0.010000229f);
        BOOST_TEST(t.headDelay[h] == 1.0f);
        BOOST_TEST(t.headLevel[h][0] == 0.05f);
        BOOST_TEST(t.headLevel[h][1] == 0.05f);
        BOOST_TEST(t.headLfo[h].ready == 1);
        BOOST_TEST(t.headLfo[h].increment == 20.43356f);
        // The coefficient pointer must refer to this same smoother's own a member.
        BOOST_TEST(t.headSmoother[h][1].coefficient == &t.headSmoother[h][1].a);
    }
    for (int ch = 0; ch < 2; ++ch) {
        BOOST_TEST(t.wowLfo[ch].ready == 1);
        BOOST_TEST(t.wowLfo[ch].phase == 0.0f);
        BOOST_TEST(t.wowLfo[ch].increment == 20.43356f);
        BOOST_TEST(t.hissLowpass[ch].coefficient == &t.hissLowpass[ch].a);
        BOOST_TEST(t.wowSmoother[ch].state == 1e-10f);
    }
}

BOOST_AUTO_TEST_CASE(bias_waveform_has_a_three_sample_period) {
    StateBlock s;
    s->tape.fillBiasWaveform();
    // The steps of 3 match the waveform's period: 0, sin(2π/3) = 0.8660254 and sin(4π/3) =
    // -0.8660254.
    for (int i = 0; i < PX_MarloTape::kBiasLength; i += 3) {
        BOOST_TEST(s->tape.biasWave[i] == 0.0f);
        BOOST_TEST(s->tape.biasWave[i + 1] == 0.8660254f);
        BOOST_TEST(s->tape.biasWave[i + 2] == -0.8660254f);
    }
}

BOOST_AUTO_TEST_CASE(tape_type_setup) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    // The reference filters below use t.osRate, so the rates are set before any row runs.
    TapeTest::setEngineRates(t, 48000.0f);
    struct Row {
        int32_t type;
        float speed, k, biasOffset, hysteresisHz, saturationHz;
    };
    // Hysteresis output gain is 0.5/k. For k = 1.1220185 that gives 0.4456, which is rechecked
    // after the loop.
    for (const Row& row :
         {Row{1, 15.0f, 1.1220185f, 0.5f, 10000.0f, 5000.0f}, Row{1, 30.0f, 1.0f, 0.5f, 10000.0f, 5000.0f},
          Row{0, 15.0f, 1.1220185f, 0.9f, 1500.0f, 1000.0f},
          Row{0, 7.5f, 1.4125376f, 0.9f, 1500.0f, 1000.0f}}) {
        t.speed = row.speed;
        t.setTapeType(row.type);
        BOOST_TEST(std::fabs(t.hysteresisDrive - row.k) < 2e-6f, "type " << row.type << " at " << row.speed);
        BOOST_TEST(std::fabs(t.hysteresisOutGain - 0.5f / row.k) < 2e-6f);
        BOOST_TEST(t.biasOffsetDb == row.biasOffset);
        BOOST_TEST(t.tapeType == row.type);
        // The reference one-poles use the same frequencies at the same rate, so exact equality
        // means setTapeType uses the same formula.
        OnePole hp{}, lp{};
        hp.setFrequency(row.hysteresisHz, t.osRate);
        lp.setFrequency(row.saturationHz, t.osRate);
        BOOST_TEST(t.hysteresisHighpass[1].a == hp.a);
        BOOST_TEST(t.saturationLowpass[0].a == lp.a);
    }
    t.speed = 15.0f;
    t.setTapeType(1);
    BOOST_TEST(std::fabs(t.hysteresisOutGain - 0.4456f) < 0.0001f);
    // The same type keeps the tape core; a change of type clears it.
    t.core.hysteresis[0] = 0.5f;
    t.setTapeType(1);
    BOOST_TEST(t.core.hysteresis[0] == 0.5f);
    t.setTapeType(0);
    BOOST_TEST(t.core.hysteresis[0] == 0.0f);
    // A speed of 0 becomes the slowest speed.
    t.speed = 0.0f;
    t.setTapeType(1);
    BOOST_TEST(t.speed == 1.8749f);
    BOOST_TEST(std::isfinite(t.hysteresisDrive));
}

BOOST_AUTO_TEST_CASE(head_delays_at_every_rate) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    t.speed = 15.0f;
    // q limits the delay stage's view of the rate above 88.2 kHz (multiples of 44.1 kHz) or
    // 96 kHz (all others).
    struct Row {
        float rate, q;
    };
    // 96001 is neither a multiple of 44.1 kHz nor at most 96 kHz, so q scales it down to 96000.
    for (const Row& row : {Row{44100, 1}, Row{48000, 1}, Row{48001, 1}, Row{88200, 1}, Row{96000, 1},
                           Row{176400, 0.5f}, Row{192000, 0.5f}, Row{96001, 96000.0f / 96001.0f}}) {
        TapeTest::setEngineRates(t, row.rate);
        t.headDistance[0] = 1.0f;
        t.headDistance[1] = 0.0f;
        t.headDistance[2] = 7.5f;
        t.headDistance[3] = 500.0f;
        t.tempoSync = 0;
        t.updateHeadDelays();
        // For example, at 48000 Hz and 15 ips with a distance of 1: 1/15 × 4 × 48000 = 12800
        // samples.
        const double expected = 1.0 / 15.0 * 4.0 * row.rate * row.q;
        BOOST_TEST(std::fabs(t.headDelay[0] - expected) < 1e-4 * expected,
                   "rate " << row.rate << ": " << t.headDelay[0]);
        // A distance of 0 still gives a delay of 1 sample.
        BOOST_TEST(t.headDelay[1] == 1.0f);
        BOOST_TEST(std::fabs(t.headDelay[2] - 7.5 * expected) < 1e-4 * 7.5 * expected);
        // The clamp expression rounds at this size: within a sample of the longest delay.
        BOOST_TEST(std::fabs(t.headDelay[3] - static_cast<float>(t.delayLineLength - 1)) <= 1.0f);
        // With tempo sync the distance is in beats already, independent of the speed.
        t.tempoSync = 1;
        // With tempo sync the speed drops out, giving 4 × rate × q per unit: 192000 at 48 kHz.
        t.updateHeadDelays();
        BOOST_TEST(std::fabs(t.headDelay[0] - 15.0 * expected) < 1e-4 * 15.0 * expected);
    }
}

BOOST_AUTO_TEST_CASE(delay_rings_resize_and_clear) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (int ch = 0; ch < 2; ++ch) {
        scribble(t.tapeDelay[ch]);
    }
    scribble(t.bumpDelay);
    scribble(t.gapDelay);
    // Only the two tape rings are resized. Mask, len and pos all become 8191, and the rings are
    // zeroed.
    t.allocateDelay(8192);
    for (int ch = 0; ch < 2; ++ch) {
        BOOST_TEST(t.tapeDelay[ch].mask == 8191);
        BOOST_TEST(t.tapeDelay[ch].len == 8191);
        BOOST_TEST(t.tapeDelay[ch].pos == 8191);
        BOOST_TEST(allZero(t.tapeDelay[ch]));
    }
    BOOST_TEST(!allZero(t.bumpDelay)); // only the tape rings
    BOOST_TEST(t.bumpDelay.pos == 100);
    // This clears the echo lines and rewinds them to 0 while keeping their size.
    t.clearDelayLines();
    for (const PX_MarloEchoLine* line : {&t.bumpDelay, &t.gapDelay}) {
        BOOST_TEST(allZero(*line));
        BOOST_TEST(line->pos == 0);
        BOOST_TEST(line->ring.mask == 2 * 16384 - 1);
    }
    // A length that is not a power of two takes the largest one within it.
    t.allocateDelay(10000);
    BOOST_TEST(t.tapeDelay[0].mask == 8191);
    t.allocateDelay(0);
    BOOST_TEST(t.tapeDelay[0].mask == 2097151);
}

BOOST_AUTO_TEST_CASE(modulation_reset) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    t.biasIndex = 77;
    t.compClipAmount = 0.3f;
    t.outClipAmount = 0.2f;
    t.drive = 3.0f;
    t.makeupGain = 2.0f;
    t.outTapeGain = 0.5f;
    t.driveDb = 6.0f;
    t.wowTarget[1] = 4.0f;
    t.wowLfo[0].phase = 100.0f;
    t.headLfo[3].phase = 12.0f;
    t.headLfo[2].ready = 0;
    t.headLfo[2].table[5] = 9.0f;
    t.core.playback[1] = 0.4f;
    t.compander.encPrevious[0] = 0.6f;
    scribble(t.gapDelay);
    // Every value poked above must return to its reset state. The head LFO that was marked not
    // ready gets its sine table rebuilt.
    t.resetModulation();
    BOOST_TEST(t.biasIndex == 0);
    BOOST_TEST(t.compClipAmount == 0.0f);
    BOOST_TEST(t.outClipAmount == 0.0f);
    BOOST_TEST(t.drive == 1.0f);
    BOOST_TEST(t.makeupGain == 3.9810717f);
    BOOST_TEST(t.outTapeGain == 1.0f);
    BOOST_TEST(t.driveDb == 0.0f);
    BOOST_TEST(t.wowTarget[1] == 0.0f);
    BOOST_TEST(t.wowLfo[0].phase == 0.0f);
    BOOST_TEST(t.headLfo[3].phase == 0.0f);
    BOOST_TEST(t.headLfo[2].ready == 1); // refilled
    BOOST_TEST(std::fabs(t.headLfo[2].table[5] - std::sin(5 * 0.0030679617f)) < 1e-6f);
    BOOST_TEST(t.core.playback[1] == 0.0f);
    // The compander's previous level resets to 1e-10, not to 0.
    BOOST_TEST(t.compander.encPrevious[0] == 1e-10f);
    BOOST_TEST(allZero(t.gapDelay));
}

BOOST_AUTO_TEST_CASE(rate_setup) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (float rate : TapeTest::kRates) {
        // computeRates gives the host, oversampled and mid rates plus the frame counts for a
        // 64-frame block. The delay rate is derived from the ratio of delay frames to host frames.
        const PX_MarloRates r = PX_MarloState::computeRates(rate, 64);
        t.setRates(r.hostRate, r.osRate, r.midRate);
        // The delay stage's set-ups run at its own rate (4 or 2 samples per host frame), which
        // the mid rate R2 equals only at 8x oversampling.
        const float delayRate = static_cast<float>(r.delayFrames / r.frames) * rate;
        BOOST_TEST(t.delayRate == delayRate);
        BOOST_TEST(t.rateRatio == r.midRate / rate);
        // The head modulation depth is 1% of the delay rate.
        BOOST_TEST(t.headModDepth == delayRate * 0.01f);
        BOOST_TEST(t.compander.rate == rate);
        OnePole ref{};
        // The pre-emphasis corner rises with rate: 18000 Hz at 44100, and 18000 × 1.33 = 23940 Hz
        // at 88200.
        ref.setFrequency(18000.0f * (0.67f + 0.33f * rate / 44100.0f), rate);
        BOOST_TEST(t.preEmphasis2[1].a == ref.a);
        ref.setFrequency(2.5f, delayRate);
        BOOST_TEST(t.headSmoother[3][0].a == ref.a);
        ref.setFrequency(120000.0f, r.osRate);
        BOOST_TEST(t.biasHighpass[0].a == ref.a);
    }
}

BOOST_AUTO_TEST_SUITE_END()
