#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeEngineKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <vector>

using PX_MarloDsp::dBToGain;
using TapeTest::Engine;

namespace {

float delayStageRate(const PX_MarloRates& r) {
    return static_cast<float>(r.delayFrames / r.frames) * r.hostRate;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// Runs blocks until the flanger leaves `state` (or `limit` blocks pass); answers the count.
int blocksIn(Engine& e, int32_t state, int limit) {
    int n = 0;
    while (e.params.flangeState == state && n < limit) {
        e.compute();
        ++n;
    }
    return n;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloBlock_suite)

// Four distance units are one beat: 8 at 120 bpm is one second, whatever the host rate.
BOOST_AUTO_TEST_CASE(tempo_sync) {
    for (float rate : TapeTest::kRates) {
        Engine e(rate);
        e.params.mode = kModeDelay;
        e.params.dlysync = 1;
        e.params.hdist[0] = 8.0f;
        e.params.hdist[1] = 2.0f;
        e.compute(120.0);
        const float delayRate = delayStageRate(e.rates);
        BOOST_TEST(e.state->tape.tempoSync == 1);
        BOOST_TEST(e.state->tape.headDistance[0] == 1.0f);
        BOOST_TEST(e.state->beatLengthMs[0] == 500.0f);
        BOOST_TEST(near(e.state->tape.headDelay[0], delayRate, 1e-5 * delayRate), rate << " Hz");
        BOOST_TEST(near(e.state->tape.headDelay[1], 0.25 * delayRate, 1e-5 * delayRate));
        // 600 bpm is held at 500: a beat of 120 ms.
        e.compute(600.0);
        BOOST_TEST(e.state->beatLengthMs[0] == 120.0f);
        BOOST_TEST(near(e.state->tape.headDistance[0], 0.24, 1e-6));
        BOOST_TEST(near(e.state->tape.headDelay[0], 0.24 * delayRate, 1e-5 * delayRate));
        // Without sync the distance is in units of tape: 8 units at 15 ips.
        e.params.dlysync = 0;
        e.compute(120.0);
        BOOST_TEST(e.state->tape.tempoSync == 0);
        BOOST_TEST(near(e.state->tape.headDelay[0], 8.0 / 15.0 * delayRate, 1e-5 * delayRate));
    }
}

BOOST_AUTO_TEST_CASE(head_balance_and_level) {
    Engine e(48000.0f);
    e.params.mode = kModeDelay;
    e.params.nheads = 1;
    const float pan[4] = {-100.0f, 0.0f, 100.0f, -50.0f};
    const float level[4] = {100.0f, 50.0f, 80.0f, 100.0f};
    for (int h = 0; h < 4; ++h) {
        e.params.hpan[h] = pan[h];
        e.params.hlvl[h] = level[h];
        e.params.hmrate[h] = 8.0f;
        e.params.hmamt[h] = 50.0f;
    }
    e.compute();
    BOOST_TEST(e.block.headCount == 4);
    const float expected[4][2] = {{0.05f, 0.0f}, {0.025f, 0.025f}, {0.0f, 0.04f}, {0.05f, 0.0353553f}};
    for (int h = 0; h < 4; ++h) {
        BOOST_TEST(near(e.state->tape.headLevel[h][0], expected[h][0], 1e-6), "head " << h + 1);
        BOOST_TEST(near(e.state->tape.headLevel[h][1], expected[h][1], 1e-6), "head " << h + 1);
        BOOST_TEST(near(e.state->headModAmount[h], 0.165, 1e-6));
        // 8 × 0.25 Hz on a table stepped four times per host frame: 8 Hz.
        BOOST_TEST(near(e.state->tape.headLfo[h].increment * 4.0 * 48000.0 / 2048.0, 8.0, 1e-4));
    }
}

BOOST_AUTO_TEST_CASE(head_count_and_mode_rules) {
    struct Row {
        int32_t mode, nheads, headCount;
        bool bypassTape;
        int32_t encoder;
    };
    for (const Row& row :
         {Row{kModeStudio, 1, 1, true, 4}, Row{kModeDelay, 0, 2, false, 0}, Row{kModeDelay, 1, 4, false, 0},
          Row{kModeFlange, 1, 2, false, 0}, Row{7, 1, 1, true, 4}}) {
        Engine e(44100.0f);
        e.params.mode = row.mode;
        e.params.nheads = row.nheads;
        e.params.bptape = 1;
        e.params.cm_pre = 4;
        e.compute();
        BOOST_TEST(e.block.headCount == row.headCount, "mode " << row.mode);
        BOOST_TEST(e.block.bypassTape == row.bypassTape);
        BOOST_TEST(e.block.encoderType == row.encoder);
        BOOST_TEST(e.block.decoderType == row.encoder); // "Same as Enc"
        BOOST_TEST(e.state->tape.compander.encType == row.encoder);
    }
    // Studio: head 1 at distance 0 reads one delay-stage sample behind, at 0.05 each side.
    Engine e(44100.0f);
    e.compute();
    BOOST_TEST(e.state->tape.headDistance[0] == 0.0f);
    BOOST_TEST(e.state->tape.headDelay[0] == 1.0f);
    BOOST_TEST(e.state->tape.headLevel[0][0] == 0.05f);
    BOOST_TEST(e.state->headModAmount[0] == 0.0f);
}

// With Auto Makeup the output gain falls as the input gain rises, so their product, and with it
// the output level apart from saturation, stays put.
BOOST_AUTO_TEST_CASE(auto_makeup_divides_out_the_input_gain) {
    for (int32_t makeup : {0, 1}) {
        for (float in : {-20.0f, 0.0f, 20.0f}) {
            for (float out : {-12.0f, 0.0f, 12.0f}) {
                Engine e(48000.0f);
                e.params.makeup = makeup;
                e.params.ingain = in;
                e.params.ogain = out;
                e.compute();
                BOOST_TEST(near(e.block.inputGain, dBToGain(in), 1e-6 * dBToGain(in)));
                const double expected = makeup ? dBToGain(out - 5.0f) / dBToGain(in) : dBToGain(out - 5.0f);
                BOOST_TEST(near(e.block.outputGain, expected, 1e-6 * expected),
                           in << " dB in, " << out << " dB out");
            }
        }
    }
}

// The reference instance measures the plain tape: Studio at −5 dB, whatever its own settings.
BOOST_AUTO_TEST_CASE(reference_overrides) {
    Engine e(48000.0f, true);
    e.params.mode = kModeDelay;
    e.params.ogain = 12.0f;
    e.params.makeup = 0;
    e.params.cm_pre = 4;
    e.params.bptape = 1;
    e.params.pemph = 90.0f;
    e.params.cm_mix = 70.0f;
    e.compute();
    BOOST_TEST(e.block.mode == kModeStudio);
    BOOST_TEST(e.block.headCount == 1);
    BOOST_TEST(e.block.autoMakeup);
    BOOST_TEST(near(e.block.outputGain, dBToGain(-5.0f), 1e-7));
    BOOST_TEST(!e.block.compOn);
    BOOST_TEST(e.block.encoderType == 0);
    BOOST_TEST(e.block.compMix == 0.0f);
    BOOST_TEST(e.block.preEmphasis == 0.5f);
    BOOST_TEST(!e.block.bypassTape);
    BOOST_TEST(e.state->tape.compDry == 1.0f);
    // In Studio its own compander and tape bypass stand.
    e.params.mode = kModeStudio;
    e.compute();
    BOOST_TEST(e.block.compOn);
    BOOST_TEST(e.block.encoderType == 4);
    BOOST_TEST(e.block.bypassTape);
    BOOST_TEST(near(e.block.compMix, 0.7, 1e-6));
    BOOST_TEST(near(e.block.outputGain, dBToGain(-5.0f), 1e-7));
}

BOOST_AUTO_TEST_CASE(tape_type_drive_and_noise) {
    struct Row {
        int32_t type, bypass;
        float drive, makeupBase, outTape;
    };
    for (const Row& row :
         {Row{0, 0, 10, 55, -5}, Row{1, 0, 6, 55, -1}, Row{0, 1, 6, 15, -3}, Row{1, 1, 6, 15, -3}}) {
        Engine e(44100.0f);
        e.params.tptype = row.type;
        e.params.bptape = row.bypass;
        PX_MarloTape& t = e.state->tape;
        // The first block reads the drive and the tape type the reset left (0 dB, Vintage).
        e.compute();
        BOOST_TEST(near(t.compClipGain, dBToGain(-15.0f), 1e-7));
        BOOST_TEST(near(t.hissLevel, dBToGain(49.0f - 85.0f - 6.0f), 1e-5 * t.hissLevel));
        e.compute();
        const float headroom = 9.0f + 6.0f;
        BOOST_TEST(near(t.compClipGain, dBToGain(-(row.drive + headroom)), 1e-7), "type " << row.type);
        BOOST_TEST(near(t.compClipGainInverse, dBToGain(row.drive + headroom), 1e-4));
        BOOST_TEST(near(t.outClipGain, dBToGain(-headroom), 1e-7));
        BOOST_TEST(t.drive == dBToGain(row.drive));
        BOOST_TEST(t.makeupGain == dBToGain(row.makeupBase + 12.0f));
        BOOST_TEST(t.outTapeGain == dBToGain(row.outTape));
        BOOST_TEST(t.tapeType == row.type);
        const float hissOffset = row.type == 0 ? 49.0f : 37.0f;
        BOOST_TEST(near(t.hissLevel, dBToGain(hissOffset - 85.0f - 6.0f), 1e-5 * t.hissLevel));
        BOOST_TEST(near(t.asperityLevel, dBToGain(-15.0f), 1e-7));
        BOOST_TEST(near(t.crosstalkAmount, dBToGain(-40.0f), 1e-8));
        BOOST_TEST(t.crosstalkKeep == 1.0f - t.crosstalkAmount);
        BOOST_TEST(near(t.biasLevel, dBToGain(row.type == 0 ? 0.9f : 0.5f), 1e-6));
    }
}

BOOST_AUTO_TEST_CASE(pre_emphasis_amount) {
    struct Row {
        float rate, pemph, speed;
        int32_t mode, bypass;
        double n; // the fraction in effect
    };
    for (const Row& row :
         {Row{44100, 50, 15, kModeStudio, 0, 0.5}, Row{96000, 100, 7.5f, kModeStudio, 0, 1.0},
          Row{48000, 0, 30, kModeStudio, 0, 0.0}, Row{48000, 100, 15, kModeDelay, 0, 0.5},
          Row{44100, 50, 15, kModeStudio, 1, -1.0}}) {
        Engine e(row.rate);
        e.params.pemph = row.pemph;
        e.params.speed = row.speed;
        e.params.mode = row.mode;
        e.params.bptape = row.bypass;
        e.compute();
        double expected = 0.0;
        if (row.n >= 0.0) {
            const double r = row.rate / 44100.0;
            const double p = 30.0 / row.speed;
            expected = row.n / (row.n - (row.n - 1.0) * 2.030303) * (r * r * 0.015 + 1.0) * (p + 23.0) * p;
        }
        BOOST_TEST(near(e.state->tape.preEmphasisAmount, expected, 1e-5 * (expected + 1.0)),
                   row.rate << " Hz, " << row.pemph << " %: " << e.state->tape.preEmphasisAmount);
    }
}

BOOST_AUTO_TEST_CASE(compander_feedback_filters_and_wow_depth) {
    for (float rate : TapeTest::kRates) {
        Engine e(rate);
        e.params.cm_pre = 1;
        e.params.cm_mix = 40.0f;
        e.params.fbhp = 300.0f;
        e.params.fblp = 5000.0f;
        e.params.wowfltr = 50.0f;
        e.compute();
        const PX_MarloTape& t = e.state->tape;
        BOOST_TEST(t.compOn == 1);
        BOOST_TEST(t.compander.encType == 1);
        BOOST_TEST(t.compander.decType == 1);
        BOOST_TEST(near(t.compDry, 0.6, 1e-6));
        BOOST_TEST(near(t.compWet, 0.4, 1e-6));
        OnePole hp{}, lp{};
        hp.setFrequency(300.0f, rate);
        lp.setFrequency(5000.0f, rate);
        BOOST_TEST(e.state->feedbackHighpass[1].a == hp.a);
        BOOST_TEST(e.state->feedbackLowpass[0].a == lp.a);
        // The wow depth is 0.35 ms of delay-stage samples at every host rate.
        BOOST_TEST(near(t.wowDepth / delayStageRate(e.rates), 0.5 * 0.0007, 1e-9));
        BOOST_TEST(near(t.headModDepth / delayStageRate(e.rates), 0.01, 1e-9));
    }
}

BOOST_AUTO_TEST_CASE(flanger_fade_times) {
    struct Row {
        int32_t choice;
        double tempo;
        float ms;
    };
    for (const Row& row :
         {Row{-3, 120, 100}, Row{-2, 120, 1000}, Row{-1, 120, 10000}, Row{0, 120, 31.25f}, Row{4, 120, 500},
          Row{6, 120, 2000}, Row{9, 90, 500}, Row{12, 120, 83.333336f}, Row{17, 120, 4000},
          Row{23, 120, 16000}, Row{30, 120, 16000}, Row{-9, 120, 100}, Row{4, 0, 500}, Row{4, -60, 500}}) {
        BOOST_TEST(near(PX_MarloBlock::fadeMilliseconds(row.choice, row.tempo), row.ms, 1e-3),
                   "choice " << row.choice << " at " << row.tempo);
    }
    // The shape is the identity at 0.5 and reaches 1 at 1 for every bend.
    BOOST_TEST(PX_MarloBlock::fadeShape(0.3f, 0.5f) == 0.3f);
    for (float s : {0.1f, 0.5f, 0.9f}) BOOST_TEST(near(PX_MarloBlock::fadeShape(1.0f, s), 1.0, 1e-7));
    BOOST_TEST(PX_MarloBlock::fadeShape(0.5f, 0.9f) > 0.5f);
}

// Manual Flange moved while idle takes over; a trigger then fades in from the manual position in
// the manual's direction.
BOOST_AUTO_TEST_CASE(flanger_manual_then_trigger) {
    Engine e(48000.0f);
    PX_MarloParams& p = e.params;
    p.mode = kModeFlange;
    e.compute();
    BOOST_TEST(p.flangeState == kFlangeIdle);
    p.fmanual = 0.3f;
    p.manualMoved = 1; // the module's parameter change sets it
    e.compute();
    BOOST_TEST(p.flangeState == kFlangeManual);
    BOOST_TEST(p.lastManual == 0.3f);
    BOOST_TEST(near(p.flangePosition, 0.6, 1e-6));
    BOOST_TEST(near(p.flangeDepth, 5.0 * 2.0 * 0.3, 1e-5));
    BOOST_TEST(p.flangeCentre == 0.3f);
    p.ftrig = 1;
    e.compute();
    BOOST_TEST(p.flangeState == kFlangeFadeIn);
    BOOST_TEST(p.flangeDirection == -1.0f);
    const double step = 1.0 / (PX_MarloBlock::fadeMilliseconds(6, 120.0) * 0.001 * e.rates.blockRate);
    BOOST_TEST(near(p.flangePosition, 0.6 + step, 1e-6));
    BOOST_TEST(p.ftrig == 0);
    BOOST_TEST(p.manualMoved == 0);
    BOOST_TEST(e.state->meters[kMeterFlangeMidi].value < 1e-3f); // the parameter does not flash
    // A note's trigger flashes the trigger meter. An untouched manual control leaves the
    // position and reverses the direction.
    e.params.flangeState = kFlangeIdle;
    e.params.triggerPending = 1;
    e.compute();
    BOOST_TEST(p.flangeState == kFlangeFadeIn);
    BOOST_TEST(p.triggerPending == 0);
    BOOST_TEST(p.flangeDirection == 1.0f);
    BOOST_TEST(e.state->meters[kMeterFlangeMidi].value == 1.0f);
}

BOOST_AUTO_TEST_CASE(flanger_fades_and_heads) {
    for (float multiplier : {1.0f, 2.0f}) {
        Engine e(48000.0f);
        PX_MarloParams& p = e.params;
        p.mode = kModeFlange;
        p.ffin = -2;  // 1 s
        p.ffout = -3; // 0.1 s
        p.ffinmul = multiplier;
        p.triggerPending = 1;
        e.compute();
        const int in = 1 + blocksIn(e, kFlangeFadeIn, 5000);
        // 750 blocks a second at 48 kHz in 64-frame blocks; the multiplier stretches the fade.
        BOOST_TEST(near(in, 750.0 * multiplier, 2.0), in << " blocks");
        BOOST_TEST(p.flangeState == kFlangeFadeOut);
        const int out = blocksIn(e, kFlangeFadeOut, 5000);
        BOOST_TEST(near(out, 75.0, 2.0), out << " blocks");
        BOOST_TEST(p.flangeState == kFlangeIdle);
        BOOST_TEST(p.flangeHeldDepth == p.flangeDepth);
        // Head 1 reads at the range (5 ms), head 2 follows the depth, heads 3 and 4 are silent.
        const PX_MarloTape& t = e.state->tape;
        BOOST_TEST(e.block.headCount == 2);
        BOOST_TEST(near(t.headDelay[0], 0.005 * delayStageRate(e.rates), 0.01));
        BOOST_TEST(t.headLevel[0][0] == 0.05f);
        BOOST_TEST(t.headLevel[2][1] == 0.0f);
        BOOST_TEST(t.headLevel[3][0] == 0.0f);
        BOOST_TEST(t.tempoSync == 0);
    }
    // Mid fade-in: the depth follows the shape, the second head fades in, centre from 1 to 0.5.
    Engine e(48000.0f);
    e.params.mode = kModeFlange;
    e.params.ffin = -2;
    e.params.triggerPending = 1;
    for (int n = 0; n < 375; ++n) e.compute();
    BOOST_TEST(near(e.params.flangePosition, 0.5, 0.01));
    BOOST_TEST(near(e.params.flangeDepth, 0.5 * 5.0 * e.params.flangeDirection, 0.05));
    BOOST_TEST(near(e.params.flangeCentre, e.params.flangeDirection > 0 ? 0.75 : 0.25, 0.01));
    BOOST_TEST(near(e.state->tape.headLevel[1][0], 0.05 * 0.5, 0.003));
    // Phase Invert turns the second head's level over.
    e.params.finvert = 1;
    for (int n = 0; n < 60; ++n) e.compute();
    BOOST_TEST(e.state->tape.headLevel[1][0] < 0.0f);
}

// Wow and flutter must sound alike at every host rate: a 1 kHz tone read through the Studio
// delay stage shows the same modulation rate and depth at 48 kHz (delay stage at 192 kHz) and at
// 96 kHz (delay stage at 384 kHz).
BOOST_AUTO_TEST_CASE(wow_sounds_alike_at_48k_and_96k) {
    struct Measured {
        double rate, depth;
    };
    const auto measureWow = [](float hostRate) {
        Engine e(hostRate);
        e.params.wowfltr = 50.0f;
        e.compute();
        PX_MarloState& s = *e.state;
        PX_MarloTape& t = s.tape;
        const float fs = delayStageRate(e.rates);
        const int period = static_cast<int>(fs / 1000.0f); // 192 or 384 samples
        const int settle = static_cast<int>(fs);
        const int length = static_cast<int>(fs * 4.0f);
        randomFloatSeed(1, 2);
        // The Studio delay stage on the left channel (the part that moves the read).
        float delay = 1.0f, target = 0.0f;
        std::vector<double> tau; // delay at 1 kHz, one value per tone period
        std::complex<double> acc = 0.0, reference = 0.0;
        for (int n = 0; n < settle + length; ++n) {
            const float a = t.wowLfo[0].step();
            const float b = t.wowLfo[1].step();
            const double phase = 2.0 * M_PI * 1000.0 * n / fs;
            t.tapeDelay[0].write(static_cast<float>(std::sin(phase)));
            const float out = t.tapeDelay[0].readF(delay);
            const float m = (a + b) * 0.35f;
            delay = t.headSmoother[0][0].step(std::max(target, 0.0f));
            const float w = t.wowSmoother[0].step(t.wowTarget[0]);
            target = w + t.headDelay[0] + t.azimuthOffset[0];
            const float r = randomFloat(0.0f, 1.0f);
            randomFloat(0.0f, 1.0f); // the right channel's draw
            const float u = a * a * b;
            const float g = a * b * b;
            t.wowTarget[0] = (0.63f * u + 0.37f * g + m + 5.0f * r) * t.wowDepth;
            if (n < settle) continue;
            // Demodulate: the tone's phase over one period gives the delay in seconds.
            acc += static_cast<double>(out) * std::polar(1.0, -phase);
            if ((n - settle + 1) % period == 0) {
                // Relative to the first period, so the phase never wraps.
                if (tau.empty()) reference = acc;
                tau.push_back(-std::arg(acc * std::conj(reference)) / (2.0 * M_PI * 1000.0));
                acc = 0.0;
            }
        }
        // The strongest modulation between 5 and 50 Hz.
        Measured best{0.0, 0.0};
        for (double f = 5.0; f <= 50.0; f += 0.02) {
            const double depth = std::abs(TapeTest::phasor(tau, f, 1000.0));
            if (depth > best.depth) best = {f, depth};
        }
        return best;
    };
    const Measured at48 = measureWow(48000.0f);
    const Measured at96 = measureWow(96000.0f);
    BOOST_TEST_MESSAGE("wow at 48 kHz: " << at48.rate << " Hz, " << at48.depth * 1e6 << " us; at 96 kHz: "
                                         << at96.rate << " Hz, " << at96.depth * 1e6 << " us");
    BOOST_TEST(near(at48.rate, 15.0 * 0.13333334 * 6.67, 0.02 * at48.rate)); // the first wow oscillator
    BOOST_TEST(std::fabs(at96.rate / at48.rate - 1.0) < 0.02);
    BOOST_TEST(std::fabs(at96.depth / at48.depth - 1.0) < 0.02);
    BOOST_TEST(at48.depth > 1e-6); // the tone is audibly modulated
}

BOOST_AUTO_TEST_SUITE_END()
