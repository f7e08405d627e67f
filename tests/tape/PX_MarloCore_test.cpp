#include "PlexarFrame/dsp/PX_Polyphase.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeChainKit.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

using TapeTest::Chain;
using TapeTest::Engine;

namespace {

// The delay stage's input and output for `n` pairs: an impulse of 1 on both sides at `at`.
std::vector<float> impulsePairs(int32_t n, int32_t at) {
    std::vector<float> w(2 * static_cast<size_t>(n), 0.0f);
    w[2 * static_cast<size_t>(at)] = 1.0f;
    w[2 * static_cast<size_t>(at) + 1] = 1.0f;
    return w;
}

// Where the energy of one side of a run of pairs lies: Σ i·x / Σ x (a linear interpolation of
// an impulse keeps it exactly at the fractional delay).
double centroid(const std::vector<float>& w, int side) {
    double sum = 0.0, moment = 0.0;
    for (size_t i = 0; 2 * i + 1 < w.size(); ++i) {
        sum += w[2 * i + side];
        moment += static_cast<double>(i) * w[2 * i + side];
    }
    return moment / sum;
}

// Runs the Studio delay stage over `seconds` of silence, then puts head 1's smoothed delays
// exactly on their targets (a float one-pole creeping towards a target stalls a few ulps of the
// delay short of it once each step rounds away).
void settleStudio(Engine& e, double seconds) {
    PX_MarloState& s = *e.state;
    const int32_t n = static_cast<int32_t>(seconds * s.tape.delayRate);
    std::vector<float> w(2 * static_cast<size_t>(n), 0.0f);
    PX_MarloCore::studioDelayStage(s, w.data(), n);
    for (int ch = 0; ch < 2; ++ch) {
        s.headDelayCurrent[0][ch] = s.headDelayTarget[0][ch];
        s.tape.headSmoother[0][ch].state = s.headDelayTarget[0][ch];
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloCore_suite)

BOOST_AUTO_TEST_CASE(soft_clips) {
    struct Row {
        float in, sc, sq;
    };
    for (const Row& row : {Row{0.0f, 0.0f, 0.0f}, Row{0.5f, 0.75f, 0.4375f}, Row{-0.5f, -0.75f, -0.4375f},
                           Row{1.0f, 1.0f, 1.0f}, Row{-1.0f, -1.0f, -1.0f}, Row{3.0f, 1.0f, 1.0f},
                           Row{-2.5f, -1.0f, -1.0f}, Row{0.25f, 0.4375f, 0.12109375f}}) {
        BOOST_TEST(PX_MarloCore::softClip(row.in) == row.sc, row.in);
        BOOST_TEST(PX_MarloCore::softSquare(row.in) == row.sq, row.in);
    }
}

// Wow & Flutter 0: head 1 reads at its fixed delay of one delay-stage sample, at 0.05 a side.
// Azimuth delays the left read of head 1 when positive and the right one when negative.
BOOST_AUTO_TEST_CASE(studio_head_reads_at_its_delay_and_azimuth) {
    for (float azimuth : {0.0f, 2.0f, -1.0f}) {
        Engine e(48000.0f);
        e.params.wowfltr = 0.0f;
        e.params.azimuth = azimuth;
        e.compute();
        settleStudio(e, 2.0);
        const PX_MarloTape& t = e.state->tape;
        BOOST_TEST(t.wowDepth == 0.0f);
        std::vector<float> w = impulsePairs(512, 10);
        PX_MarloCore::studioDelayStage(*e.state, w.data(), 512);
        const double expected[2] = {10.0 + 1.0 + t.azimuthOffset[0], 10.0 + 1.0 + t.azimuthOffset[1]};
        for (int side = 0; side < 2; ++side)
            BOOST_TEST(std::fabs(centroid(w, side) - expected[side]) < 1e-3, "azimuth " << azimuth);
        if (azimuth == 0.0f) {
            BOOST_TEST(w[2 * 11] == 0.05f);
            BOOST_TEST(w[2 * 11 + 1] == 0.05f);
        } else {
            // The tilted gap puts its offset on one side only.
            BOOST_TEST(t.azimuthOffset[azimuth > 0.0f ? 0 : 1] > 10.0f);
            BOOST_TEST(t.azimuthOffset[azimuth > 0.0f ? 1 : 0] == 0.0f);
        }
    }
}

// In the echo modes a head reads at its delay; without wow only its modulation moves the read,
// and the head-modulation meter shows it.
BOOST_AUTO_TEST_CASE(echo_heads_read_at_their_delays) {
    for (float amount : {0.0f, 100.0f}) {
        Engine e(48000.0f);
        e.params.mode = kModeDelay;
        e.params.wowfltr = 0.0f;
        e.params.hdist[0] = 0.5f;
        e.params.hdist[1] = 1.0f;
        e.params.hlvl[1] = 50.0f;
        e.params.hmamt[0] = amount;
        e.params.hmamt[1] = amount;
        e.compute();
        PX_MarloState& s = *e.state;
        s.tape.allocateDelay(PX_MarloTape::kMainDelayLength);
        // A quarter period past whole ones of the 4 Hz head oscillators: modulation at its peak.
        const int32_t settle = static_cast<int32_t>(2.0625 * s.tape.delayRate);
        std::vector<float> w(2 * static_cast<size_t>(settle), 0.0f);
        PX_MarloCore::echoDelayStage(s, e.block.headCount, w.data(), settle);
        PX_MarloCore::meterHeadModulation(s);
        const float d[2] = {s.tape.headDelay[0], s.tape.headDelay[1]};
        BOOST_TEST(std::fabs(d[0] - 0.5f / 15.0f * s.tape.delayRate) < 0.01f);
        if (amount > 0.0f) {
            BOOST_TEST(s.headDelayTarget[0][0] - d[0] > 500.0f); // 0.33 × 10 ms of the delay stage
            BOOST_TEST(s.meters[kMeterHead1Mod].value > 0.5f);
            continue;
        }
        BOOST_TEST(s.meters[kMeterHead1Mod].value < 1e-6f);
        for (int h = 0; h < 2; ++h)
            for (int ch = 0; ch < 2; ++ch) {
                s.headDelayCurrent[h][ch] = s.headDelayTarget[h][ch];
                s.tape.headSmoother[h][ch].state = s.headDelayTarget[h][ch];
            }
        const int32_t n = static_cast<int32_t>(d[1]) + 64;
        w = impulsePairs(n, 0);
        PX_MarloCore::echoDelayStage(s, e.block.headCount, w.data(), n);
        // Each echo: two interpolation taps around the head's delay, summing to level × 0.05.
        const float levels[2] = {0.05f, 0.025f};
        for (int h = 0; h < 2; ++h) {
            const size_t at = static_cast<size_t>(d[h]);
            std::vector<float> echo(w.begin() + 2 * static_cast<std::ptrdiff_t>(at - 4),
                                    w.begin() + 2 * static_cast<std::ptrdiff_t>(at + 5));
            const double sum = echo[8] + echo[10];
            BOOST_TEST(std::fabs(sum - levels[h]) < 1e-6, "head " << h + 1);
            BOOST_TEST(std::fabs(at - 4 + centroid(echo, 0) - d[h]) < 1e-3, "head " << h + 1);
        }
    }
}

// A Flange sweep at 96 kHz asks head 2 for 30 ms, 11520 delay-stage samples, of a ring of 8192:
// the read holds at the ring's far end instead of wrapping onto newer samples.
BOOST_AUTO_TEST_CASE(reads_beyond_the_ring_hold_at_its_end) {
    Engine e(96000.0f);
    e.params.mode = kModeFlange;
    e.params.wowfltr = 0.0f;
    e.compute();
    PX_MarloState& s = *e.state;
    PX_MarloTape& t = s.tape;
    t.allocateDelay(PX_MarloTape::kShortDelayLength);
    t.headDelay[1] = 30.0f * 0.001f * t.delayRate;
    BOOST_TEST(t.headDelay[1] == 11520.0f);
    for (int ch = 0; ch < 2; ++ch) {
        t.headLevel[0][ch] = 0.0f;
        t.headLevel[1][ch] = 0.05f;
        s.headDelayTarget[1][ch] = s.headDelayCurrent[1][ch] = t.headSmoother[1][ch].state = 11520.0f;
    }
    std::vector<float> w = impulsePairs(12000, 0);
    PX_MarloCore::echoDelayStage(s, 2, w.data(), 12000);
    BOOST_TEST(w[2 * (11520 - 8192)] == 0.0f); // where a wrapped read would find the impulse
    BOOST_TEST(w[2 * 8190] == 0.05f);
    BOOST_TEST(TapeTest::peakIndex(w) == 2u * 8190u);
}

// Bypass Tape: the oversampled input times head 1's levels (0.05), nothing else, at every F.
BOOST_AUTO_TEST_CASE(bypass_tape_is_a_plain_gain) {
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        Engine e(rate);
        e.params.bptape = 1;
        e.compute();
        BOOST_TEST(e.block.bypassTape);
        PX_MarloState& s = *e.state;
        s.tape.compClipAmount = 0.25f;
        struct alignas(16) Reference {
            PX_PolyphaseState up1, up2, up3, down1, down2, down3;
            float work[PX_MarloState::kWorkFloats];
        };
        static Reference ref;
        std::memset(static_cast<void*>(&ref), 0, sizeof ref);
        const int factor = e.rates.factor;
        for (int b = 0; b < 20; ++b) {
            float l[64], r[64], outL[64], outR[64], refL[64], refR[64];
            for (int i = 0; i < 64; ++i) {
                l[i] = static_cast<float>(std::sin(0.05 * (b * 64 + i)));
                r[i] = -0.5f * l[i];
            }
            const float tracker = PX_MarloCore::process(s, e.block, e.rates, l, r, outL, outR);
            BOOST_TEST(tracker == 0.25f);
            polyphaseUpsample2x(ref.work, l, r, 64, ref.up1);
            int n = 128;
            if (factor >= 4) {
                polyphaseUpsampleStage(ref.work, n, ref.up2);
                n *= 2;
            }
            for (int i = 0; i < 2 * n; ++i) ref.work[i] *= 0.05f;
            if (factor == 8) polyphaseUpsampleStage(ref.work, n, ref.up3);
            if (factor == 2) polyphaseDownsample2x(refL, refR, ref.work, 64, ref.down1);
            if (factor == 4) polyphaseDownsample4x(refL, refR, ref.work, 64, ref.down1, ref.down2);
            if (factor == 8) polyphaseDownsample8x(refL, refR, ref.work, 64, ref.down1, ref.down2, ref.down3);
            BOOST_TEST(std::memcmp(outL, refL, sizeof outL) == 0, rate << " Hz block " << b);
            BOOST_TEST(std::memcmp(outR, refR, sizeof outR) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(zero_frames_touch_nothing) {
    Engine e(48000.0f);
    e.compute();
    PX_MarloRates rates = e.rates;
    rates.frames = 0;
    const float before = e.state->work[0] = 0.5f;
    float l[1] = {7.0f}, r[1] = {7.0f};
    BOOST_TEST(PX_MarloCore::process(*e.state, e.block, rates, l, r, l, r) == 0.0f);
    BOOST_TEST(e.state->work[0] == before);
    BOOST_TEST(l[0] == 7.0f);
}

// Once the bias fade-in rests, the core reads the bias tone from the recorded cycle of its
// high-pass: the same words as stepping the high-pass gives, run after run, with a cycle found
// once the level stays put, found anew after a record the filter keeps missing (a false one,
// planted at run 150), and found anew after the level moves. The second engine forgets its
// record before every run and so always steps the high-pass.
BOOST_AUTO_TEST_CASE(the_bias_cycle_gives_the_words_of_the_stepped_high_pass) {
    Engine recorded(48000.0f), stepped(48000.0f);
    recorded.compute();
    stepped.compute();
    constexpr int32_t n = 128;
    std::vector<float> a(2 * n), b(2 * n);
    uint32_t seed = 1u;
    int32_t differing = 0;
    for (int run = 0; run < 400; ++run) {
        if (run == 150) { // a record of another cycle: every state one step off
            BOOST_TEST(recorded.state->tape.biasCycle.recorded == 1u);
            for (float& v : recorded.state->tape.biasCycle.state) v = std::nextafter(v, 1.0f);
        }
        if (run == 300) { // the level moves
            recorded.state->tape.biasLevel *= 0.5f;
            stepped.state->tape.biasLevel *= 0.5f;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            a[i] = b[i] = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        }
        stepped.state->tape.biasCycle = PX_MarloTape::BiasCycle{};
        randomFloatSeed(static_cast<uint32_t>(run), 7);
        PX_MarloCore::tapeCore(*recorded.state, a.data(), n);
        randomFloatSeed(static_cast<uint32_t>(run), 7);
        PX_MarloCore::tapeCore(*stepped.state, b.data(), n);
        differing += std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0;
        if (run == 299) {
            BOOST_TEST(recorded.state->tape.biasCycle.recorded == 1u);
            BOOST_TEST(recorded.state->tape.biasCycle.misses == 0u); // back on a true cycle
        }
    }
    BOOST_TEST(differing == 0);
    const PX_MarloTape& tape = recorded.state->tape;
    BOOST_TEST(tape.biasCycle.recorded == 1u);
    BOOST_TEST(tape.biasCycle.levelBits == std::bit_cast<uint32_t>(tape.biasLevel * tape.core.biasFade));
    BOOST_TEST(std::bit_cast<uint32_t>(tape.biasHighpass[0].state) ==
               std::bit_cast<uint32_t>(stepped.state->tape.biasHighpass[0].state));
    BOOST_TEST(std::bit_cast<uint32_t>(tape.core.biasSignal) ==
               std::bit_cast<uint32_t>(stepped.state->tape.core.biasSignal));
}

// Silence in: with Hiss Auto Mute on the hiss detectors fall to 0 and the tape noises stop, so
// the output ends in silence; with it off the hiss stays at its level.
BOOST_AUTO_TEST_CASE(hiss_auto_mute_ends_in_silence) {
    for (int32_t mute : {1, 0}) {
        Chain c(48000.0f);
        c.e.params.hssmute = mute;
        randomFloatSeed();
        const std::vector<float> zero(3 * 48000, 0.0f);
        std::vector<float> l, r;
        c.run(zero, zero, l, r);
        const double tail = std::max(TapeTest::rms(l, l.size() - 24000, l.size()),
                                     TapeTest::rms(r, r.size() - 24000, r.size()));
        const PX_MarloTapeCore& k = c.e.state->tape.core;
        if (mute) {
            BOOST_TEST(k.hissDetector[0] < 1e-4f);
            BOOST_TEST(k.hissDetector[1] < 1e-4f);
            BOOST_TEST(tail < 1e-6, tail); // what is left is the front end's noise floor
        } else {
            BOOST_TEST(tail > 1e-4, tail);
        }
    }
}

// Studio with flat settings: an impulse through front end, core and back end peaks within two
// samples of the reported latency (6) at every oversampling factor.
BOOST_AUTO_TEST_CASE(impulse_peaks_at_the_latency) {
    for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        Chain c(rate);
        TapeTest::setFlat(c.e.params);
        randomFloatSeed();
        c.settle(1.0);
        std::vector<float> in(4096, 0.0f), l, r;
        in[100] = 1.0f;
        c.run(in, in, l, r);
        const long peak = static_cast<long>(TapeTest::peakIndex(l)) - 100;
        BOOST_TEST_MESSAGE("impulse peak at " << rate << " Hz (F = " << c.e.rates.factor << "): " << peak
                                              << " samples");
        BOOST_TEST(std::labs(peak - 6) <= 2, rate << " Hz: " << peak);
        BOOST_TEST(static_cast<long>(TapeTest::peakIndex(r)) - 100 == peak);
    }
}

// Every parameter the oversampled and back-end stages read, at its minimum and its maximum, in
// each mode, with a loud signal playing: the output stays finite and within ±16.
BOOST_AUTO_TEST_CASE(extreme_parameters_stay_bounded) {
    struct Row {
        const char* name;
        float lo, hi;
        void (*set)(PX_MarloParams&, float);
    };
    // clang-format off
#define PARAM(field, lo, hi) \
    Row{#field, lo, hi, [](PX_MarloParams& p, float v) { \
        p.field = static_cast<std::remove_reference_t<decltype(p.field)>>(v); }}
    // clang-format on
    const Row rows[] = {
        PARAM(ingain, -20, 20),    PARAM(ogain, -12, 12),      PARAM(speed, 1.8749f, 30),
        PARAM(bias, -5, 5),        PARAM(pemph, 0, 100),       PARAM(cheadr, 0, 18),
        PARAM(makeup, 0, 1),       PARAM(vuref, -24, 0),       PARAM(hiss, -120, -40),
        PARAM(mnoise, -100, -50),  PARAM(xtalk, -80, -20),     PARAM(wowfltr, 0, 100),
        PARAM(mtrsrc, 0, 1),       PARAM(mvurms, 0, 1),        PARAM(outclp, 0, 1),
        PARAM(eqpre, 0, 4),        PARAM(eqpost, -1, 4),       PARAM(tptype, 0, 1),
        PARAM(nheads, 0, 1),       PARAM(hdist[0], 0, 8),      PARAM(hdist[1], 0, 8),
        PARAM(hlvl[0], 0, 100),    PARAM(hlvl[1], 0, 100),     PARAM(hlvl[3], 0, 100),
        PARAM(hpan[0], -100, 100), PARAM(hmrate[0], 0.1f, 40), PARAM(hmamt[0], 0, 100),
        PARAM(hmamt[1], 0, 100),   PARAM(feedbk, 0, 100),      PARAM(mix, 0, 100),
        PARAM(fbhp, 20, 2000),     PARAM(fblp, 200, 20000),    PARAM(fblimit, 0, 1),
        PARAM(hbump, 0, 100),      PARAM(hgap, 1, 5),          PARAM(dlymode, 0, 3),
        PARAM(dlysync, 0, 1),      PARAM(cm_pre, 0, 5),        PARAM(cm_post, -1, 5),
        PARAM(cm_on, 0, 1),        PARAM(cm_mix, 0, 100),      PARAM(bptape, 0, 1),
        PARAM(frange, 1, 20),      PARAM(fmanual, 0, 1),       PARAM(finvert, 0, 1),
        PARAM(hssmute, 0, 1),      PARAM(azimuth, -2, 2),
    };
#undef PARAM
    const std::vector<float> noise = [] {
        std::vector<float> x(6400);
        randomFloatSeed(7, 11);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] =
                0.5f * static_cast<float>(std::sin(0.07 * static_cast<double>(i))) + randomFloat(-0.5f, 0.5f);
        return x;
    }();
    Chain c(44100.0f);
    for (int32_t mode : {kModeStudio, kModeDelay, kModeFlange}) {
        for (const Row& row : rows) {
            for (float v : {row.lo, row.hi}) {
                // A fresh instance's values, and the state prepared anew.
                c.e.params = TapeTest::defaultParams();
                c.e.setRate(44100.0f);
                c.e.params.mode = mode;
                c.e.params.hlvl[1] = 100.0f; // a second sounding head in the echo modes
                row.set(c.e.params, v);
                std::vector<float> l, r;
                c.run(noise, noise, l, r);
                float peak = 0.0f;
                bool finite = true;
                for (size_t i = 0; i < l.size(); ++i) {
                    finite = finite && std::isfinite(l[i]) && std::isfinite(r[i]);
                    peak = std::max(peak, std::max(std::fabs(l[i]), std::fabs(r[i])));
                }
                BOOST_TEST((finite && peak <= 16.0f),
                           "mode " << mode << " " << row.name << " = " << v << ": peak " << peak);
            }
        }
    }
}

// No block of the whole signal path allocates, in any mode, bypassed or not, at any F.
BOOST_AUTO_TEST_CASE(processing_allocates_nothing) {
    for (float rate : {48000.0f, 96000.0f, 192000.0f}) {
        for (int32_t mode : {kModeStudio, kModeDelay, kModeFlange}) {
            Chain c(rate);
            c.e.params.mode = mode;
            c.e.params.nheads = 1;
            c.e.params.feedbk = 50.0f;
            c.e.params.cm_pre = 4;
            c.block(std::vector<float>(64, 0.0f).data(), std::vector<float>(64, 0.0f).data(),
                    std::vector<float>(64).data(), std::vector<float>(64).data());
            float in[64], out[2][64];
            for (int i = 0; i < 64; ++i) in[i] = static_cast<float>(std::sin(0.1 * i));
            const int live = PX_STD::getLiveBlocks();
            PX_Test::AllocationCounter counter;
            for (int b = 0; b < 40; ++b) {
                c.e.params.bypass = b >= 30 ? 1 : 0;
                c.e.params.bptape = b >= 10 && b < 20 ? 1 : 0;
                c.block(in, in, out[0], out[1], b % 2 ? 64 : 48);
            }
            BOOST_TEST(counter.count() == 0, rate << " Hz, mode " << mode);
            BOOST_TEST(PX_STD::getLiveBlocks() == live);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
