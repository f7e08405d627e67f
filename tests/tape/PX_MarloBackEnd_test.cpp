#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeChainKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <vector>

using PX_MarloDsp::dBToGain;
using TapeTest::Chain;
using TapeTest::Engine;

namespace {

constexpr float kRate = 48000.0f;

// The largest |x| from `from` on.
float peakFrom(const std::vector<float>& x, size_t from) {
    float peak = 0.0f;
    for (size_t i = from; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

double energy(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// A 5 ms burst of 1 kHz under a Hann window, at `at`, in `seconds` of silence.
std::vector<float> burst(size_t at, double seconds) {
    std::vector<float> x(static_cast<size_t>(seconds * kRate), 0.0f);
    const int n = 240;
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
        x[at + static_cast<size_t>(i)] =
            static_cast<float>(0.5 * w * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    }
    return x;
}

// Plays `in` on both sides through a fresh Studio chain whose settings `configure` adjusts.
template <class Configure>
void playStudio(const std::vector<float>& in, Configure configure, std::vector<float>& l,
                std::vector<float>& r, PX_MarloParams* paramsOut = nullptr) {
    Chain c(kRate);
    configure(c.e.params);
    randomFloatSeed();
    c.run(in, in, l, r);
    if (paramsOut) *paramsOut = c.e.params;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloBackEnd_suite)

BOOST_AUTO_TEST_CASE(out_clip_stage) {
    struct Row {
        int32_t mode;
        float l, r, outL, outR, overs;
    };
    for (const Row& row : {Row{0, 1.2f, -0.3f, 1.2f, -0.3f, 1.2f}, Row{0, 0.9f, -0.9f, 0.9f, -0.9f, 0.0f},
                           Row{0, -1.5f, 0.2f, -1.5f, 0.2f, 1.5f}, Row{0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                           Row{1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, Row{1, 3.0f, -3.0f, 1.0f, -1.0f, 2.0f},
                           Row{1, -4.0f, 0.0f, -1.0f, 0.0f, 0.0f}}) {
        float l = row.l, r = row.r;
        const float overs = PX_MarloBackEnd::outClip(row.mode, l, r);
        BOOST_TEST(l == row.outL);
        BOOST_TEST(r == row.outR);
        BOOST_TEST(overs == row.overs, row.mode << ": " << row.l << ", " << row.r);
    }
    // "Clip" never leaves ±1 for any finite input.
    for (float v = -100.0f; v <= 100.0f; v += 0.01f) {
        float l = v, r = -v;
        PX_MarloBackEnd::outClip(1, l, r);
        BOOST_TEST_REQUIRE(std::fabs(l) <= 1.0f, v);
        BOOST_TEST_REQUIRE(std::fabs(r) <= 1.0f, v);
    }
}

// "Over": an output peak of 1.2 reads 1.2 on the output clip meter and the output is only the
// output gain's scaling of the same signal; a peak of 0.9 leaves the meter at rest.
BOOST_AUTO_TEST_CASE(out_clip_over_meters_and_leaves_the_output) {
    const std::vector<float> in = TapeTest::sine(1000.0, 0.5, kRate, 24000);
    const size_t tail = 12000;
    std::vector<float> base, baseR;
    playStudio(
        in, [](PX_MarloParams&) {}, base, baseR);
    const float p = peakFrom(base, tail);
    BOOST_TEST_REQUIRE(p > 0.1f);

    for (float target : {1.2f, 0.9f}) {
        const float k = target / p;
        std::vector<float> l, r;
        PX_MarloParams params{};
        playStudio(
            in, [&](PX_MarloParams& q) { q.ogain = static_cast<float>(20.0 * std::log10(k)); }, l, r,
            &params);
        BOOST_TEST(std::fabs(peakFrom(l, tail) - target) < 1e-4f, target);
        for (size_t i = 0; i < l.size(); ++i) BOOST_TEST_REQUIRE(std::fabs(l[i] - base[i] * k) < 1e-5f, i);
        const float meter = params.meters[kMeterOutClip];
        if (target > 1.0f)
            BOOST_TEST((meter > target * 0.99f && meter <= target + 1e-4f), meter);
        else
            BOOST_TEST(meter < 1e-6f, meter);
    }
}

// "Clip": a full-scale sine at Output Gain +12 dB comes out flattened and bounded by 1.
BOOST_AUTO_TEST_CASE(out_clip_clip_bounds_the_output) {
    const std::vector<float> in = TapeTest::sine(440.0, 1.0, kRate, 24000);
    std::vector<float> l, r;
    PX_MarloParams params{};
    playStudio(
        in,
        [](PX_MarloParams& q) {
            q.ogain = 12.0f;
            q.outclp = 1;
        },
        l, r, &params);
    BOOST_TEST(peakFrom(l, 0) <= 1.0f);
    BOOST_TEST(peakFrom(r, 0) <= 1.0f);
    BOOST_TEST(peakFrom(l, 12000) > 0.99f);
    BOOST_TEST(params.meters[kMeterOutClip] > 0.5f);
}

// Delay mode, Mix 0: the dry input alone, at 1.77 × the output gain (Auto Makeup takes the
// input gain out again); Mix 100: the heads alone, nothing before the first echo.
BOOST_AUTO_TEST_CASE(delay_mix_ends) {
    const std::vector<float> in = TapeTest::sine(700.0, 0.3, kRate, 9600);
    for (float mix : {0.0f, 100.0f}) {
        Chain c(kRate);
        c.e.params.mode = kModeDelay;
        c.e.params.mix = mix;
        c.e.params.ingain = 6.0f;
        c.e.params.hdist[0] = 2.0f; // 2 / 15 s
        c.e.params.hiss = -120.0f;
        c.e.params.mnoise = -100.0f;
        c.settle(1.0); // the head reaches its delay
        std::vector<float> l, r;
        c.run(in, in, l, r);
        if (mix == 0.0f) {
            const float gain = 1.77f * dBToGain(-5.0f);
            for (size_t i = 0; i < in.size(); ++i)
                BOOST_TEST_REQUIRE(std::fabs(l[i] - in[i] * gain) < 1e-6f, i);
        } else {
            // The echo comes after 6400 frames; before it only the tape's own noise plays.
            const double echo = TapeTest::rms(l, 7000, in.size());
            BOOST_TEST(echo > 0.01);
            BOOST_TEST(TapeTest::rms(l, 0, 6000) < 1e-3 * echo);
        }
    }
}

// A left-only burst in Delay mode: with "Cross" the echoes alternate left, right, left ...;
// with "Multi-Mono" they all stay left.
BOOST_AUTO_TEST_CASE(cross_routing_alternates_echoes) {
    const size_t at = 48000;
    const std::vector<float> in = burst(at, 1.9);
    const std::vector<float> silent(in.size(), 0.0f);
    for (int32_t routing : {kRoutingCross, kRoutingMultiMono}) {
        Chain c(kRate);
        c.e.params.mode = kModeDelay;
        c.e.params.dlymode = routing;
        c.e.params.hdist[0] = 2.0f;
        c.e.params.feedbk = 70.0f;
        c.e.params.wowfltr = 0.0f;
        c.e.params.hiss = -120.0f;
        randomFloatSeed();
        std::vector<float> l, r;
        c.run(in, silent, l, r);
        // Each repeat: the head's delay, the feedback ring's 64 frames, the oversampling latency.
        const size_t head = static_cast<size_t>(std::lround(c.e.state->tape.headDelay[0] / 4.0f));
        for (size_t k = 1; k <= 4; ++k) {
            const size_t centre = at + k * head + (k - 1) * 64;
            const double el = energy(l, centre - 1500, centre + 1500);
            const double er = energy(r, centre - 1500, centre + 1500);
            const bool left = routing == kRoutingMultiMono || k % 2 == 1;
            BOOST_TEST((left ? el > 100.0 * er : er > 100.0 * el),
                       "routing " << routing << ", echo " << k << ": " << el << " | " << er);
            BOOST_TEST(std::max(el, er) > 1e-6, "echo " << k);
        }
    }
}

// The send goes into the return rings, crossed for "Cross"; the write index wraps at 64.
BOOST_AUTO_TEST_CASE(feedback_send_fills_the_rings) {
    for (int32_t routing : {kRoutingCross, kRoutingMultiMono, kRoutingPingPongLeft}) {
        Engine e(kRate);
        e.params.mode = kModeDelay;
        e.params.dlymode = routing;
        e.compute();
        PX_MarloState& s = *e.state;
        float l[48], r[48];
        for (int i = 0; i < 48; ++i) {
            l[i] = 0.2f * static_cast<float>(std::sin(0.3 * i));
            r[i] = 0.0f;
        }
        s.feedbackWrite = 40;
        PX_MarloBackEnd::process(s, e.params, e.block, l, r, 48, 0.0f);
        BOOST_TEST(s.feedbackWrite == (40 + 48) % 64);
        const int filled = routing == kRoutingCross ? 1 : 0;
        double sum[2] = {};
        for (int ch = 0; ch < 2; ++ch)
            for (float v : s.feedbackRing[ch]) sum[ch] += std::fabs(v);
        BOOST_TEST(sum[filled] > 1e-3, "routing " << routing);
        BOOST_TEST(sum[1 - filled] < 1e-6 * sum[filled], "routing " << routing); // resting filters only
    }
}

BOOST_AUTO_TEST_CASE(latency_delay) {
    for (int32_t d : {0, 5, 100, -3, 70000}) {
        Engine e(kRate);
        PX_MarloState& s = *e.state;
        s.compensationDelay = d;
        const int32_t expected = std::clamp(d, 0, 65535);
        std::vector<float> in(70000 + 256), outL, outR;
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i + 1);
        for (size_t i = 0; i < in.size();) {
            const int n = i % 3 == 0 ? 64 : 16;
            float l[64], r[64];
            for (int j = 0; j < n; ++j) {
                l[j] = in[i + static_cast<size_t>(j)];
                r[j] = -l[j];
            }
            PX_MarloBackEnd::delayLatency(s, l, r, n);
            for (int j = 0; j < n; ++j) {
                outL.push_back(l[j]);
                outR.push_back(r[j]);
            }
            i += static_cast<size_t>(n);
        }
        bool exact = true;
        for (size_t i = 0; i < in.size(); ++i) {
            const float want =
                i < static_cast<size_t>(expected) ? 0.0f : in[i - static_cast<size_t>(expected)];
            exact = exact && outL[i] == want && outR[i] == -want;
        }
        BOOST_TEST(exact, "D = " << d);
    }
}

// Bypassed in Flange with a range of 5 ms at 48 kHz (D = 6 + 960): the output is the input
// delayed by D, whether the channels are processed in place or not.
BOOST_AUTO_TEST_CASE(bypass_is_the_input_delayed_by_d) {
    Chain c(kRate);
    c.e.params.mode = kModeFlange;
    c.e.params.bypass = 1;
    c.e.state->compensationDelay = 966;
    std::vector<float> in(4000), l, r;
    randomFloatSeed(3, 5);
    for (float& v : in) v = randomFloat(-1.0f, 1.0f);
    std::vector<float> inR(in.rbegin(), in.rend());
    c.run(in, inR, l, r);
    bool exact = true;
    for (size_t i = 0; i < in.size(); ++i) {
        exact = exact && l[i] == (i < 966 ? 0.0f : in[i - 966]);
        exact = exact && r[i] == (i < 966 ? 0.0f : inR[i - 966]);
    }
    BOOST_TEST(exact);
    // In place: the same buffers in and out.
    float buf[2][64];
    for (int i = 0; i < 64; ++i) buf[0][i] = buf[1][i] = 1.0f;
    PX_MarloBackEnd::processBypassed(*c.e.state, c.e.params, buf[0], buf[1], buf[0], buf[1], 64);
    BOOST_TEST(buf[0][0] == in[in.size() - 966]);
}

// The reference instance writes the mono sum to both sides, exports no meters and applies no
// latency delay.
BOOST_AUTO_TEST_CASE(reference_instance_is_mono_and_undelayed) {
    Chain c(kRate, true);
    TapeTest::setFlat(c.e.params);
    c.e.state->compensationDelay = 100;
    c.e.params.meters[kMeterVu1] = 0.123f;
    randomFloatSeed();
    c.settle(1.0);
    std::vector<float> inL(4096, 0.0f), inR(4096, 0.0f), l, r;
    inL[100] = 1.0f;
    inR[100] = 0.25f;
    c.run(inL, inR, l, r);
    BOOST_TEST(l == r);
    BOOST_TEST(std::labs(static_cast<long>(TapeTest::peakIndex(l)) - 106) <= 2);
    BOOST_TEST(c.e.params.meters[kMeterVu1] == 0.123f);
}

BOOST_AUTO_TEST_CASE(meter_export) {
    for (int32_t rmsMode : {0, 1}) {
        Engine e(kRate);
        PX_MarloState& s = *e.state;
        e.params.mvurms = rmsMode;
        e.params.vuref = -12.0f;
        for (int i = 0; i < kNumProcessMeters; ++i) s.meters[i].value = 0.01f * static_cast<float>(i + 1);
        e.params.meters[kMeterBypassBlink] = 0.5f;
        PX_MarloBackEnd::exportMeters(s, e.params);
        const float vu[2] = {0.01f, 0.02f};
        for (int ch = 0; ch < 2; ++ch) {
            const float want =
                rmsMode ? std::sqrt(vu[ch]) * dBToGain(12.0f) : vu[ch] * dBToGain(12.0f - 1.3f);
            BOOST_TEST(std::fabs(e.params.meters[ch] - want) < 1e-6f, "rms " << rmsMode);
        }
        for (int i = kMeterPeak1; i < kNumProcessMeters; ++i)
            BOOST_TEST(e.params.meters[i] == s.meters[i].value);
        BOOST_TEST(e.params.meters[kMeterBypassBlink] == 0.5f);
    }
}

// Meter In | Out: the peak meters show the input (front end) or the written output (back end).
BOOST_AUTO_TEST_CASE(meter_source) {
    const std::vector<float> in = TapeTest::sine(440.0, 0.1, kRate, 9600);
    for (int32_t source : {0, 1}) {
        std::vector<float> l, r;
        PX_MarloParams params{};
        playStudio(
            in,
            [&](PX_MarloParams& q) {
                q.mtrsrc = source;
                q.ogain = 12.0f;
                q.ingain = 20.0f;
                q.makeup = 0;
                q.outclp = 1;
            },
            l, r, &params);
        const float expected = source == 0 ? 0.71f * 0.1f * dBToGain(20.0f) : 0.71f * peakFrom(l, 4800);
        BOOST_TEST(std::fabs(params.meters[kMeterPeak1] - expected) < 0.02f * expected, "source " << source);
    }
}

// The compander clip meter jumps to the block's tracker, which the output clip amounts join,
// and falls back when bypassed.
BOOST_AUTO_TEST_CASE(compander_clip_meter) {
    Engine e(kRate);
    e.compute();
    PX_MarloState& s = *e.state;
    float l[64] = {}, r[64] = {};
    PX_MarloBackEnd::process(s, e.params, e.block, l, r, 64, 0.3f);
    BOOST_TEST(s.meters[kMeterCompClip].value == 0.3f);
    BOOST_TEST(e.params.meters[kMeterCompClip] == 0.3f);
    PX_MarloBackEnd::processBypassed(s, e.params, l, r, l, r, 64);
    BOOST_TEST(s.meters[kMeterCompClip].value < 0.3f);
    // A back end input that drives the output soft clip hard raises it past the tracker.
    for (int i = 0; i < 64; ++i) l[i] = r[i] = 50.0f;
    e.params.bptape = 1; // no integrator: the level reaches the soft clip at once
    e.compute();
    PX_MarloBackEnd::process(s, e.params, e.block, l, r, 64, 0.0f);
    BOOST_TEST(s.meters[kMeterCompClip].value > 1.0f);
    BOOST_TEST(s.meters[kMeterCompClip].value >= s.tape.outClipAmount);
}

BOOST_AUTO_TEST_SUITE_END()
