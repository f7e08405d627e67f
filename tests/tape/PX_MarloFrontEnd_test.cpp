#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeEngineKit.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

using PX_MarloDsp::dBToGain;
using TapeTest::Engine;

namespace {

constexpr int kFrames = 64;

// Plays `seconds` of a sine of `amplitude` (left, and right × rightScale) through the front end
// in 64-frame blocks, computing the block values before each block; answers the left output.
std::vector<double> playSine(Engine& e, double frequency, double amplitude, double seconds,
                             double rightScale = 1.0) {
    std::vector<double> out;
    const int blocks = static_cast<int>(seconds * e.rates.hostRate / kFrames);
    int n = 0;
    for (int b = 0; b < blocks; ++b) {
        e.compute();
        float left[kFrames], right[kFrames];
        for (int s = 0; s < kFrames; ++s, ++n) {
            const double x = amplitude * std::sin(2.0 * M_PI * frequency * n / e.rates.hostRate);
            left[s] = static_cast<float>(x);
            right[s] = static_cast<float>(x * rightScale);
        }
        PX_MarloFrontEnd::process(*e.state, e.params, e.block, left, right, kFrames);
        for (float v : left) out.push_back(v);
    }
    return out;
}

// The amplitude at `frequency` over the last `seconds` of a run.
double tail(const std::vector<double>& x, double frequency, double rate, double seconds) {
    const size_t n = static_cast<size_t>(seconds * rate);
    const std::vector<double> last(x.end() - static_cast<std::ptrdiff_t>(n), x.end());
    return std::abs(TapeTest::phasor(last, frequency, rate));
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloFrontEnd_suite)

BOOST_AUTO_TEST_CASE(soft_clip_3) {
    struct Row {
        float in, out;
    };
    for (const Row& row : {Row{0.0f, 0.0f}, Row{1.0f, 1.0f}, Row{-1.0f, -1.0f}, Row{2.0f, 1.0f},
                           Row{-7.0f, -1.0f}, Row{0.5f, 0.6875f}, Row{-0.25f, -0.3671875f}})
        BOOST_TEST(std::fabs(PX_MarloFrontEnd::softClip3(row.in) - row.out) < 1e-6f, row.in);
}

// Input Gain +20 dB with Auto Makeup: the record chain sees 20 dB more, the output gain takes
// 20 dB away, so below saturation the level that leaves the module is unchanged.
BOOST_AUTO_TEST_CASE(input_gain_with_auto_makeup_keeps_the_level) {
    for (float rate : {44100.0f, 96000.0f}) {
        double level[2][2] = {}; // [makeup][gain 0 or +20]
        for (int32_t makeup : {0, 1}) {
            for (int g = 0; g < 2; ++g) {
                Engine e(rate);
                e.params.makeup = makeup;
                e.params.ingain = g == 0 ? 0.0f : 20.0f;
                randomFloatSeed();
                const std::vector<double> out = playSine(e, 1000.0, 0.001, 0.3);
                level[makeup][g] = tail(out, 1000.0, rate, 0.1) * e.block.outputGain;
            }
        }
        const double withMakeup = TapeTest::toDb(level[1][1] / level[1][0]);
        const double without = TapeTest::toDb(level[0][1] / level[0][0]);
        BOOST_TEST(std::fabs(withMakeup) < 0.05, rate << " Hz: " << withMakeup << " dB");
        BOOST_TEST(std::fabs(without - 20.0) < 0.05, rate << " Hz: " << without << " dB");
    }
}

BOOST_AUTO_TEST_CASE(feedback_limiter) {
    for (bool limit : {true, false}) {
        Engine e(48000.0f);
        e.params.mode = kModeDelay;
        e.params.feedbk = 100.0f;
        e.params.fblimit = limit ? 1 : 0;
        e.compute();
        BOOST_TEST(e.block.feedback == 1.0f);
        PX_MarloState& s = *e.state;
        for (auto& ring : s.feedbackRing)
            for (float& v : ring) v = 8.0f;
        s.meters[kMeterFeedbackLimit].value = 0.5f;
        float fL = 0.0f, fR = 0.0f, peak = 0.0f;
        for (int n = 0; n < 48000; ++n) {
            PX_MarloFrontEnd::readFeedback(s, e.block, fL, fR);
            if (n > 480) peak = std::max(peak, std::max(std::fabs(fL), std::fabs(fR)));
        }
        BOOST_TEST(s.feedbackRead == 0); // 48000 reads: a whole number of 64-frame rounds
        if (limit) {
            // The envelope above 1 is divided out: the return settles at 1 before the × 0.25.
            BOOST_TEST(peak < 0.25f * 1.02f, peak);
            BOOST_TEST(fL > 0.24f);
            BOOST_TEST(std::fabs(s.meters[kMeterFeedbackLimit].value - 31.0f) < 0.5f);
        } else {
            BOOST_TEST(fL == 8.0f); // 8 × 4 × fb × 0.25
            // The meter falls towards rest with its 500 ms release: 1 % left every half second.
            BOOST_TEST(std::fabs(s.meters[kMeterFeedbackLimit].value - 0.5f * 1e-4f) < 1e-6f);
        }
    }
}

// A closed Delay loop at Feedback 100 whose stand-in back end returns the front end's output
// with 12 dB of gain: the limiter keeps the loop bounded.
BOOST_AUTO_TEST_CASE(feedback_100_stays_bounded) {
    Engine e(48000.0f);
    e.params.mode = kModeDelay;
    e.params.feedbk = 100.0f;
    randomFloatSeed();
    PX_MarloState& s = *e.state;
    float peak = 0.0f;
    for (int b = 0; b < 1500; ++b) {
        e.compute();
        float left[kFrames], right[kFrames];
        for (int f = 0; f < kFrames; ++f) {
            const float x = b < 10 ? static_cast<float>(std::sin(0.3 * (b * kFrames + f))) : 0.0f;
            left[f] = x;
            right[f] = 0.5f * x;
        }
        PX_MarloFrontEnd::process(s, e.params, e.block, left, right, kFrames);
        for (int f = 0; f < kFrames; ++f) {
            BOOST_TEST_REQUIRE(std::isfinite(left[f]));
            peak = std::max(peak, std::max(std::fabs(left[f]), std::fabs(right[f])));
            s.feedbackRing[0][s.feedbackWrite] = 4.0f * left[f];
            s.feedbackRing[1][s.feedbackWrite] = 4.0f * right[f];
            s.feedbackWrite = (s.feedbackWrite + 1) & 63;
        }
    }
    BOOST_TEST(peak < 50.0f, peak);
    BOOST_TEST(s.meters[kMeterFeedbackLimit].value > 1.0f); // the limiter was at work
    BOOST_TEST(s.feedbackRead == s.feedbackWrite);
}

BOOST_AUTO_TEST_CASE(delay_routing) {
    struct Row {
        int32_t routing;
        float left, right;
    };
    // x = (1, 2), returned feedback f = (10, 20)
    for (const Row& row : {Row{kRoutingMultiMono, 11, 22}, Row{kRoutingCross, 11, 22},
                           Row{kRoutingPingPongLeft, 23, 10}, Row{kRoutingPingPongRight, 20, 13}}) {
        float l = 0.0f, r = 0.0f;
        PX_MarloFrontEnd::route(row.routing, 1.0f, 2.0f, 10.0f, 20.0f, l, r);
        BOOST_TEST(l == row.left, "routing " << row.routing);
        BOOST_TEST(r == row.right, "routing " << row.routing);
    }
}

// Ping-Pong with a left-only input: the echoes alternate sides, one ring round trip (64 frames)
// apart, starting on the routing's side.
BOOST_AUTO_TEST_CASE(ping_pong_alternates) {
    for (int32_t routing : {kRoutingPingPongLeft, kRoutingPingPongRight}) {
        Engine e(48000.0f);
        e.params.mode = kModeDelay;
        e.params.dlymode = routing;
        e.params.feedbk = 100.0f;
        e.params.fblimit = 0;
        e.params.eqpre = 0;
        PX_MarloState& s = *e.state;
        double energy[6][2] = {};
        for (int b = 0; b < 6; ++b) {
            e.compute();
            float left[kFrames] = {}, right[kFrames] = {};
            if (b == 0) left[0] = 1.0f;
            PX_MarloFrontEnd::process(s, e.params, e.block, left, right, kFrames);
            for (int f = 0; f < kFrames; ++f) {
                energy[b][0] += left[f] * left[f];
                energy[b][1] += right[f] * right[f];
                s.feedbackRing[0][s.feedbackWrite] = left[f];
                s.feedbackRing[1][s.feedbackWrite] = right[f];
                s.feedbackWrite = (s.feedbackWrite + 1) & 63;
            }
        }
        const int first = routing == kRoutingPingPongLeft ? 0 : 1;
        for (int b = 0; b < 6; ++b) {
            const int side = (first + b) % 2;
            BOOST_TEST(energy[b][side] > 100.0 * energy[b][1 - side],
                       "routing " << routing << ", round " << b);
        }
    }
}

// Two draws of the shared generator per frame, left first, each ±0.5e-6 around 0.
BOOST_AUTO_TEST_CASE(noise_floor) {
    Engine e(44100.0f);
    e.compute();
    randomFloatSeed();
    float left[kFrames] = {}, right[kFrames] = {};
    PX_MarloFrontEnd::process(*e.state, e.params, e.block, left, right, kFrames);
    const float next = randomFloat(0.0f, 1.0f);
    randomFloatSeed();
    for (int i = 0; i < 2 * kFrames; ++i) randomFloat(0.0f, 1.0f);
    BOOST_TEST(next == randomFloat(0.0f, 1.0f));
    float peak = 0.0f;
    for (int f = 0; f < kFrames; ++f)
        peak = std::max(peak, std::max(std::fabs(left[f]), std::fabs(right[f])));
    BOOST_TEST(peak > 0.0f);
    BOOST_TEST(peak < 1e-4f);
    // The noise enters the record chain directly: the left output of the first frame is the
    // first draw through the drive and the soft clip.
    BOOST_TEST(left[0] != right[0]);
}

BOOST_AUTO_TEST_CASE(input_meters) {
    for (int32_t source : {0, 1}) {
        for (int32_t rms : {0, 1}) {
            Engine e(48000.0f);
            e.params.mtrsrc = source;
            e.params.mvurms = rms;
            e.compute();
            PX_MarloState& s = *e.state;
            float left[kFrames] = {}, right[kFrames] = {};
            left[0] = 1.0f;
            right[0] = -0.5f;
            PX_MarloFrontEnd::process(s, e.params, e.block, left, right, kFrames);
            if (source == 1) {
                // Meter In | Out on Out: the back end meters, the front end leaves them.
                BOOST_TEST(s.meters[kMeterPeak1].value == 1e-10f);
                BOOST_TEST(s.meters[kMeterVu1].value == 1e-10f);
                continue;
            }
            // Peaks jump to |x × 0.71| at once, then release.
            BOOST_TEST(s.meters[kMeterPeak1].value <= 0.71f);
            BOOST_TEST(s.meters[kMeterPeak1].value > 0.70f);
            BOOST_TEST(s.meters[kMeterPeak2].value > 0.35f);
            BOOST_TEST(s.meters[kMeterVu1].value > 1e-10f);
            if (rms) {
                // The RMS detector holds the mean square, the VU follows its magnitude.
                BOOST_TEST(s.rmsDetector[0].state > 1e-10f);
                BOOST_TEST(s.meters[kMeterVu1].value < s.rmsDetector[0].state);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(bypassed) {
    Engine e(48000.0f);
    e.params.mtrsrc = 1; // the input is metered in bypass all the same
    PX_MarloState& s = *e.state;
    s.meters[kMeterCompClip].value = 0.8f;
    s.meters[kMeterOutClip].value = 0.8f;
    s.meters[kMeterFeedbackLimit].value = 0.8f;
    s.meters[kMeterHead3Mod].value = 0.8f;
    float left[kFrames], right[kFrames];
    for (int f = 0; f < kFrames; ++f) {
        left[f] = static_cast<float>(f);
        right[f] = -static_cast<float>(f);
    }
    PX_MarloFrontEnd::processBypassed(s, e.params, left, right, kFrames);
    for (int f = 0; f < kFrames; ++f) {
        BOOST_TEST(s.work[2 * f] == static_cast<float>(f));
        BOOST_TEST(s.work[2 * f + 1] == -static_cast<float>(f));
        BOOST_TEST(left[f] == static_cast<float>(f)); // the channels are left alone
    }
    BOOST_TEST(s.meters[kMeterVu1].value > 1e-10f);
    // The peaks follow with attack and release here: no jump to 0.71 × 63 at once.
    BOOST_TEST(s.meters[kMeterPeak1].value > 0.0f);
    BOOST_TEST(s.meters[kMeterPeak1].value < 0.71f * 63.0f);
    // Per-sample meters decay per frame, per-block ones once.
    const EnvelopeFollower& outClip = s.meters[kMeterOutClip];
    BOOST_TEST(std::fabs(outClip.value - 0.8f * std::pow(outClip.release, 64.0f)) < 1e-5f);
    const EnvelopeFollower& compClip = s.meters[kMeterCompClip];
    BOOST_TEST(std::fabs(compClip.value - 0.8f * compClip.release) < 1e-5f);
    BOOST_TEST(std::fabs(s.meters[kMeterHead3Mod].value - 0.8f * s.meters[kMeterHead3Mod].release) < 1e-5f);
    // A block of 0 frames does nothing; one of more than 64 stays within the buffers.
    const float before = s.meters[kMeterCompClip].value;
    PX_MarloFrontEnd::processBypassed(s, e.params, left, right, 0);
    BOOST_TEST(s.meters[kMeterCompClip].value == before);
}

// The bypassed meters, held in vectors over the block, step word for word as the followers do one
// sample at a time: VU (on |x|, or in RMS mode on the detector of x²), peak, the two clip meters;
// with the usual coefficients (attack at most release) and with a meter whose attack is the slower.
BOOST_AUTO_TEST_CASE(bypassed_meters_match_the_followers_sample_by_sample) {
    for (const auto& [rms, slowAttack] : {std::pair{0, false}, {1, false}, {0, true}, {1, true}}) {
        Engine e(48000.0f);
        e.params.mvurms = rms;
        PX_MarloState& s = *e.state;
        if (slowAttack) std::swap(s.meters[kMeterPeak2].attack, s.meters[kMeterPeak2].release);
        BOOST_TEST(s.meters[kMeterPeak2].attack != s.meters[kMeterPeak2].release);
        s.meters[kMeterOutClip].value = 0.8f;
        s.meters[kMeterFeedbackLimit].value = 0.3f;
        s.meters[kMeterPeak2].value = 0.9f;
        s.rmsDetector[1].state = 0.2f;
        std::vector<EnvelopeFollower> meters(std::begin(s.meters), std::end(s.meters));
        OnePole detector[2] = {s.rmsDetector[0], s.rmsDetector[1]};
        float left[kFrames], right[kFrames];
        uint32_t seed = 7u;
        for (int32_t block = 0; block < 20; ++block) {
            for (int f = 0; f < kFrames; ++f) {
                seed = seed * 1664525u + 1013904223u;
                left[f] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                right[f] = block < 10 ? left[f] * 0.25f : 0.0f;
            }
            PX_MarloFrontEnd::processBypassed(s, e.params, left, right, kFrames);
            for (int f = 0; f < kFrames; ++f) {
                const float x[2] = {left[f], right[f]};
                for (int ch = 0; ch < 2; ++ch) {
                    meters[kMeterVu1 + ch].step(std::fabs(rms ? detector[ch].step(x[ch] * x[ch]) : x[ch]));
                    meters[kMeterPeak1 + ch].step(std::fabs(x[ch] * 0.71f));
                }
                meters[kMeterOutClip].stepInstant(PX_MarloDsp::kRest);
                meters[kMeterFeedbackLimit].stepInstant(PX_MarloDsp::kRest);
            }
            for (const int m :
                 {kMeterVu1, kMeterVu2, kMeterPeak1, kMeterPeak2, kMeterOutClip, kMeterFeedbackLimit})
                BOOST_TEST(std::bit_cast<uint32_t>(s.meters[m].value) ==
                               std::bit_cast<uint32_t>(meters[static_cast<std::size_t>(m)].value),
                           "rms " << rms << " slow attack " << slowAttack << " meter " << m);
            for (int ch = 0; ch < 2; ++ch) BOOST_TEST(s.rmsDetector[ch].state == detector[ch].state);
        }
    }
}

BOOST_AUTO_TEST_CASE(blocks_longer_than_64_frames_stay_in_bounds) {
    Engine e(48000.0f);
    e.compute();
    std::vector<float> left(100, 0.25f), right(100, 0.25f);
    PX_MarloFrontEnd::process(*e.state, e.params, e.block, left.data(), right.data(), 100);
    BOOST_TEST(left[63] != 0.25f);
    BOOST_TEST(left[64] == 0.25f);
    BOOST_TEST(right[99] == 0.25f);
}

// A full-scale input clips at the compander's input: less with more headroom.
BOOST_AUTO_TEST_CASE(compander_clip_amount_follows_the_headroom) {
    double amount[2] = {};
    int i = 0;
    for (float headroom : {0.0f, 18.0f}) {
        Engine e(44100.0f);
        e.params.cheadr = headroom;
        e.params.tptype = 0; // Vintage: 10 dB of drive
        randomFloatSeed();
        double peak = 0.0;
        for (int b = 0; b < 40; ++b) {
            e.compute();
            for (int f = 0; f < kFrames; ++f) {
                float l = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * (b * kFrames + f) / 44100.0));
                float r = l;
                PX_MarloFrontEnd::process(*e.state, e.params, e.block, &l, &r, 1);
                peak = std::max(peak, static_cast<double>(e.state->tape.compClipAmount));
            }
        }
        amount[i++] = peak;
    }
    BOOST_TEST(amount[0] > 0.0);
    BOOST_TEST(amount[1] < amount[0]);
}

// The record EQ sits after the pre-emphasis: NAB against Flat is the NAB curve alone.
BOOST_AUTO_TEST_CASE(record_eq_in_the_chain) {
    for (float rate : {44100.0f, 96000.0f}) {
        double level[2] = {};
        for (int32_t rec : {0, 3}) {
            Engine e(rate);
            e.params.eqpre = rec;
            randomFloatSeed();
            level[rec == 0 ? 0 : 1] = tail(playSine(e, 10000.0, 0.01, 0.2), 10000.0, rate, 0.1);
        }
        const double a1 = 1.0 - std::exp(-2.0 * M_PI * 3180.0 / rate);
        const double a2 = 1.0 - std::exp(-2.0 * M_PI * 11.0 / rate);
        const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * 10000.0 / rate);
        const double nab = std::abs(a1 / (1.0 - (1.0 - a1) * zi) + 4.5 * a2 / (1.0 - (1.0 - a2) * zi));
        BOOST_TEST(std::fabs(TapeTest::toDb(level[1] / level[0]) - TapeTest::toDb(nab)) < 0.1,
                   rate << " Hz: " << TapeTest::toDb(level[1] / level[0]) << " dB vs "
                        << TapeTest::toDb(nab));
    }
}

// The compander mix blends the encoded signal with the plain one: 0 leaves the plain signal.
BOOST_AUTO_TEST_CASE(compander_mix) {
    std::vector<double> runs[3];
    int i = 0;
    for (float mix : {-1.0f, 0.0f, 100.0f}) {
        Engine e(48000.0f);
        e.params.cm_pre = kCompanderAType;
        e.params.cm_on = mix < 0.0f ? 0 : 1;
        e.params.cm_mix = std::max(mix, 0.0f);
        randomFloatSeed();
        runs[i++] = playSine(e, 3000.0, 0.05, 0.05);
    }
    BOOST_TEST(runs[1] == runs[0]);
    BOOST_TEST(runs[2] != runs[0]);
}

BOOST_AUTO_TEST_SUITE_END()
