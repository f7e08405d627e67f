#include "PlexarFrame/dsp/PX_Polyphase.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The coefficient table of the design, written out independently of the header.
constexpr double kUp[2][2] = {{0.120732121, 0.663202047}, {0.390362173, 0.890786827}};
constexpr double kDown[2][6] = {
    {0.036681503, 0.274631768, 0.561098993, 0.769741833, 0.892260790, 0.962094545},
    {0.136547625, 0.423138618, 0.677540064, 0.839889646, 0.931541979, 0.987816393}};

constexpr int kBlock = 64; // host frames per call, as the tape process uses it

//--- scalar reference: one channel, the all-pass formula y = (x − y_prev) × c + x_prev -------
struct RefAllpassChain {
    std::vector<float> c;
    std::vector<float> xPrev, yPrev;
    explicit RefAllpassChain(std::vector<float> coefficients)
        : c(std::move(coefficients)), xPrev(c.size(), 0.0f), yPrev(c.size(), 0.0f) {}
    float run(float x) {
        for (size_t k = 0; k < c.size(); ++k) {
            const float y = (x - yPrev[k]) * c[k] + xPrev[k];
            xPrev[k] = x;
            yPrev[k] = y;
            x = y;
        }
        return x;
    }
};

std::vector<float> branchCoefficients(const double* table, int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(table[i]));
    return v;
}

// A 2x interpolator for one channel: each input gives branch 0 then branch 1.
struct RefUp {
    RefAllpassChain b0{branchCoefficients(kUp[0], 2)}, b1{branchCoefficients(kUp[1], 2)};
    void run(float x, std::vector<float>& out) {
        out.push_back(b0.run(x));
        out.push_back(b1.run(x));
    }
};

// A 2x decimator for one channel, unscaled: branch 0 on the even sample plus branch 1's result
// for the previous odd sample.
struct RefDown {
    RefAllpassChain b0{branchCoefficients(kDown[0], 6)}, b1{branchCoefficients(kDown[1], 6)};
    float lastOdd = 0.0f;
    float run(float even, float odd) {
        const float y = b0.run(even) + lastOdd;
        lastOdd = b1.run(odd);
        return y;
    }
};

// The whole reference chain for one channel at a factor of 2, 4 or 8.
struct RefChannel {
    int stages;
    std::vector<RefUp> up;
    std::vector<RefDown> down; // down[0] delivers host rate
    explicit RefChannel(int factor)
        : stages(factor == 8   ? 3
                 : factor == 4 ? 2
                               : 1),
          up(stages), down(stages) {}

    std::vector<float> upsample(const std::vector<float>& in) {
        std::vector<float> cur = in;
        for (int s = 0; s < stages; ++s) {
            std::vector<float> next;
            for (float x : cur) up[s].run(x, next);
            cur = std::move(next);
        }
        return cur;
    }
    std::vector<float> downsample(const std::vector<float>& in) {
        std::vector<float> cur = in;
        for (int s = stages - 1; s >= 0; --s) {
            std::vector<float> next;
            for (size_t i = 0; i + 1 < cur.size(); i += 2) next.push_back(down[s].run(cur[i], cur[i + 1]));
            cur = std::move(next);
        }
        const float scale = stages == 3 ? 0.125f : stages == 2 ? 0.25f : 0.5f;
        for (float& v : cur) v *= scale;
        return cur;
    }
};

//--- the unit under test, driven as the tape process drives it --------------------------------
struct alignas(16) Oversampler {
    int factor;
    PX_PolyphaseState up1{}, up2{}, up3{}, down1{}, down2{}, down3{};
    alignas(16) float work[kBlock * 8 * 2];

    explicit Oversampler(int f) : factor(f) {}

    // n host frames in, n × factor interleaved frames in `work`.
    void up(const float* l, const float* r, int n) {
        polyphaseUpsample2x(work, l, r, n, up1);
        if (factor >= 4) polyphaseUpsampleStage(work, 2 * n, up2);
        if (factor == 8) polyphaseUpsampleStage(work, 4 * n, up3);
    }
    void down(float* l, float* r, int n) {
        if (factor == 2) polyphaseDownsample2x(l, r, work, n, down1);
        if (factor == 4) polyphaseDownsample4x(l, r, work, n, down1, down2);
        if (factor == 8) polyphaseDownsample8x(l, r, work, n, down1, down2, down3);
    }
};

std::vector<float> randomSignal(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(gen);
    return v;
}

bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

//--- analytic response of one half-band stage -------------------------------------------------
// |H| of H(z) = (A0(z²) + z⁻¹ A1(z²)) / 2 at a frequency given as a fraction of the stage's high
// rate (0 .. 0.5).
template <int N>
double halfBandMagnitude(const double (&c)[2][N], double fraction) {
    const std::complex<double> z = std::polar(1.0, 2.0 * M_PI * fraction);
    const std::complex<double> z2inv = 1.0 / (z * z);
    std::complex<double> a0 = 1.0, a1 = 1.0;
    for (int k = 0; k < N; ++k) {
        a0 *= (c[0][k] + z2inv) / (1.0 + c[0][k] * z2inv);
        a1 *= (c[1][k] + z2inv) / (1.0 + c[1][k] * z2inv);
    }
    return std::abs(0.5 * (a0 + a1 / z));
}

// The gain the chain gives a tone f (Hz) at host rate fs: the product over its stages.
template <int N>
double chainMagnitude(const double (&c)[2][N], int factor, double f, double fs) {
    double g = 1.0;
    for (double stageRate = 2.0 * fs; stageRate <= factor * fs; stageRate *= 2.0)
        g *= halfBandMagnitude(c, f / stageRate);
    return g;
}

double toDb(double x) {
    return 20.0 * std::log10(x);
}

// Amplitude of the component at bin frequency f (an integer number of periods in x) and the
// power of everything else.
struct ToneMeasure {
    double amplitude;
    double residualPower;
};
ToneMeasure measureTone(const std::vector<double>& x, double f, double rate) {
    std::complex<double> acc = 0.0;
    double total = 0.0;
    const double w = 2.0 * M_PI * f / rate;
    for (size_t n = 0; n < x.size(); ++n) {
        acc += x[n] * std::polar(1.0, -w * static_cast<double>(n));
        total += x[n] * x[n];
    }
    const double amplitude = 2.0 * std::abs(acc) / static_cast<double>(x.size());
    total /= static_cast<double>(x.size());
    return {amplitude, std::max(total - amplitude * amplitude / 2.0, 1e-30)};
}

constexpr double kHostRate = 48000.0;
constexpr int kSettleBlocks = 64;  // 4096 frames: the slowest pole has long decayed
constexpr int kMeasureBlocks = 75; // 4800 frames = 0.1 s: tones on 10 Hz are whole periods

// Upsamples a host-rate sine of frequency f and measures the oversampled stream at f.
ToneMeasure measureUpsampler(int factor, double f) {
    Oversampler os(factor);
    float l[kBlock], r[kBlock];
    std::vector<double> out;
    long n = 0;
    for (int b = 0; b < kSettleBlocks + kMeasureBlocks; ++b) {
        for (int i = 0; i < kBlock; ++i, ++n)
            l[i] = r[i] = static_cast<float>(std::sin(2.0 * M_PI * f * n / kHostRate));
        os.up(l, r, kBlock);
        if (b >= kSettleBlocks)
            for (int i = 0; i < kBlock * factor; ++i) out.push_back(os.work[2 * i]);
    }
    return measureTone(out, f, kHostRate * factor);
}

// Downsamples an oversampled sine of frequency fIn and measures the host stream at fOut.
double measureDownsampler(int factor, double fIn, double fOut) {
    Oversampler os(factor);
    float l[kBlock], r[kBlock];
    std::vector<double> out;
    long n = 0;
    const double rate = kHostRate * factor;
    for (int b = 0; b < kSettleBlocks + kMeasureBlocks; ++b) {
        for (int i = 0; i < kBlock * factor; ++i, ++n)
            os.work[2 * i] = os.work[2 * i + 1] = static_cast<float>(std::sin(2.0 * M_PI * fIn * n / rate));
        os.down(l, r, kBlock);
        if (b >= kSettleBlocks) out.insert(out.end(), l, l + kBlock);
    }
    return measureTone(out, fOut, kHostRate).amplitude;
}

// Up then down: the host-rate gain of the round trip at f.
double measureRoundTrip(int factor, double f) {
    Oversampler os(factor);
    float l[kBlock], r[kBlock];
    std::vector<double> out;
    long n = 0;
    for (int b = 0; b < kSettleBlocks + kMeasureBlocks; ++b) {
        for (int i = 0; i < kBlock; ++i, ++n)
            l[i] = r[i] = static_cast<float>(std::sin(2.0 * M_PI * f * n / kHostRate));
        os.up(l, r, kBlock);
        os.down(l, r, kBlock);
        if (b >= kSettleBlocks) out.insert(out.end(), l, l + kBlock);
    }
    return measureTone(out, f, kHostRate).amplitude;
}

const std::vector<double> kPassbandTones = {20, 100, 1000, 5000, 10000, 15000, 18000, 20000};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Polyphase_suite)

// The SIMD kernels compute, lane by lane, exactly the all-pass cascade of the design: both
// channels, both branches, the state carried from call to call, in every factor.
BOOST_AUTO_TEST_CASE(matches_scalar_reference_bit_for_bit) {
    for (int factor : {2, 4, 8}) {
        Oversampler os(factor);
        RefChannel refL(factor), refR(factor);
        const std::vector<float> inL = randomSignal(kBlock * 6, 1u + factor);
        const std::vector<float> inR = randomSignal(kBlock * 6, 100u + factor);
        // Uneven call sizes, including single frames, on one running state.
        const int sizes[] = {64, 1, 3, 17, 64, 5, 64, 64, 48, 18, 16};
        size_t pos = 0;
        int mismatches = 0;
        for (int n : sizes) {
            if (pos + n > inL.size()) break;
            std::vector<float> l(inL.begin() + pos, inL.begin() + pos + n);
            std::vector<float> r(inR.begin() + pos, inR.begin() + pos + n);
            os.up(l.data(), r.data(), n);
            const std::vector<float> upL = refL.upsample(l), upR = refR.upsample(r);
            for (int i = 0; i < n * factor; ++i)
                if (!sameBits(os.work[2 * i], upL[i]) || !sameBits(os.work[2 * i + 1], upR[i])) ++mismatches;
            // Feed the reference decimator the same oversampled stream.
            const std::vector<float> downL = refL.downsample(upL), downR = refR.downsample(upR);
            std::vector<float> outL(n), outR(n);
            os.down(outL.data(), outR.data(), n);
            for (int i = 0; i < n; ++i)
                if (!sameBits(outL[i], downL[i]) || !sameBits(outR[i], downR[i])) ++mismatches;
            pos += n;
        }
        BOOST_TEST(mismatches == 0, "factor " << factor);
    }
}

BOOST_AUTO_TEST_CASE(impulse_paths) {
    // Upsampling: frame 0 through branch 0, frame 1 through branch 1 (first outputs are c1 c2).
    Oversampler os(2);
    float l[4] = {1, 0, 0, 0}, r[4] = {0, 0, 0, 0};
    os.up(l, r, 4);
    BOOST_TEST(os.work[0] == static_cast<float>(0.120732121f * 0.663202047f));
    BOOST_TEST(os.work[2] == static_cast<float>(0.390362173f * 0.890786827f));
    for (int i = 0; i < 8; ++i) BOOST_TEST(os.work[2 * i + 1] == 0.0f); // right stays silent

    // Downsampling: an impulse on an even frame answers at once through branch 0, one on an odd
    // frame one output frame late through branch 1.
    float prod0 = 1.0f, prod1 = 1.0f;
    for (int k = 0; k < 6; ++k) {
        prod0 *= static_cast<float>(kDown[0][k]);
        prod1 *= static_cast<float>(kDown[1][k]);
    }
    for (int odd : {0, 1}) {
        Oversampler d(2);
        std::fill(std::begin(d.work), std::end(d.work), 0.0f);
        d.work[2 * odd] = 1.0f;
        float outL[4], outR[4];
        d.down(outL, outR, 4);
        if (odd) {
            BOOST_TEST(outL[0] == 0.0f);
            BOOST_TEST(outL[1] == 0.5f * prod1);
        } else {
            BOOST_TEST(outL[0] == 0.5f * prod0);
        }
        BOOST_TEST(outR[0] == 0.0f);
    }
}

BOOST_AUTO_TEST_CASE(frame_count_zero_is_a_no_op) {
    for (int n : {0, -1}) {
        Oversampler os(8);
        for (size_t i = 0; i < std::size(os.work); ++i) os.work[i] = static_cast<float>(i);
        for (auto* s : {&os.up1, &os.up2, &os.up3, &os.down1, &os.down2, &os.down3})
            for (auto& v : s->s) v = vf{1, 2, 3, 4};
        std::vector<unsigned char> before(sizeof(os));
        std::memcpy(before.data(), &os, sizeof(os));
        float l[kBlock] = {7}, r[kBlock] = {9};
        polyphaseUpsample2x(os.work, l, r, n, os.up1);
        polyphaseUpsampleStage(os.work, n, os.up2);
        polyphaseDownsample2x(l, r, os.work, n, os.down1);
        polyphaseDownsample4x(l, r, os.work, n, os.down1, os.down2);
        polyphaseDownsample8x(l, r, os.work, n, os.down1, os.down2, os.down3);
        BOOST_TEST(std::memcmp(before.data(), &os, sizeof(os)) == 0);
        BOOST_TEST(l[0] == 7.0f);
        BOOST_TEST(r[0] == 9.0f);
    }
}

BOOST_AUTO_TEST_CASE(misaligned_buffer_raises_bad_memory_alignment) {
    Oversampler os(8);
    std::fill(std::begin(os.work), std::end(os.work), 0.25f);
    float* bad = os.work + 1;
    float l[8] = {}, r[8] = {};
    const auto expectAlignmentFailure = [&](auto&& call, const char* what) {
        PX_Test::LogCapture log;
        std::string message;
        try {
            call();
        } catch (const char* m) {
            message = m;
        }
        BOOST_TEST(message.find("bad memory alignment") != std::string::npos, what);
        BOOST_TEST(log.contains("Assert failed at"), what);
    };
    expectAlignmentFailure([&] { polyphaseDownsample2x(l, r, bad, 4, os.down1); }, "down 2x");
    expectAlignmentFailure([&] { polyphaseDownsample4x(l, r, bad, 4, os.down1, os.down2); }, "down 4x");
    expectAlignmentFailure([&] { polyphaseDownsample8x(l, r, bad, 4, os.down1, os.down2, os.down3); },
                           "down 8x");
    expectAlignmentFailure([&] { polyphaseUpsample2x(bad, l, r, 4, os.up1); }, "up 2x");
    expectAlignmentFailure([&] { polyphaseUpsampleStage(bad, 4, os.up2); }, "up stage");
    // Nothing was written before the check.
    for (float v : os.work) BOOST_TEST(v == 0.25f);
    BOOST_TEST(l[0] == 0.0f);
}

BOOST_AUTO_TEST_CASE(dc_round_trips_to_one) {
    for (int factor : {2, 4, 8}) {
        Oversampler os(factor);
        float l[kBlock], r[kBlock];
        float worstUp = 0.0f;
        for (int b = 0; b < 40; ++b) {
            std::fill(l, l + kBlock, 1.0f);
            std::fill(r, r + kBlock, 1.0f);
            os.up(l, r, kBlock);
            if (b >= 20)
                for (int i = 0; i < 2 * kBlock * factor; ++i)
                    worstUp = std::max(worstUp, std::fabs(os.work[i] - 1.0f));
            os.down(l, r, kBlock);
        }
        float worst = 0.0f;
        for (int i = 0; i < kBlock; ++i)
            worst = std::max({worst, std::fabs(l[i] - 1.0f), std::fabs(r[i] - 1.0f)});
        // A few units in the last place of 1.0, from the rounding of the cascaded sections.
        BOOST_TEST(worst < 1e-5f, "factor " << factor << ": " << worst);
        BOOST_TEST(worstUp < 1e-5f, "factor " << factor << " upsampled: " << worstUp);
    }
}

// A sine sweep through the upsamplers: the wanted tone keeps the design's gain (flat within its
// ripple) and everything else, the images, stays far below it.
BOOST_AUTO_TEST_CASE(upsampler_passband_and_image_rejection) {
    for (int factor : {2, 4, 8}) {
        double lo = 1e9, hi = -1e9, worstModel = 0.0, worstRejection = 1e9;
        for (double f : kPassbandTones) {
            const ToneMeasure m = measureUpsampler(factor, f);
            const double gain = toDb(m.amplitude);
            lo = std::min(lo, gain);
            hi = std::max(hi, gain);
            worstModel =
                std::max(worstModel, std::fabs(gain - toDb(chainMagnitude(kUp, factor, f, kHostRate))));
            const double rejection = 10.0 * std::log10(m.amplitude * m.amplitude / 2.0 / m.residualPower);
            worstRejection = std::min(worstRejection, rejection);
        }
        BOOST_TEST_MESSAGE("upsampler " << factor << "x at 48 kHz, 20 Hz..20 kHz: passband ripple "
                                        << (hi - lo) << " dB (gain " << lo << " .. " << hi
                                        << " dB), image rejection >= " << worstRejection << " dB");
        BOOST_TEST(hi - lo < 0.001);
        BOOST_TEST(std::fabs(hi) < 0.001);
        BOOST_TEST(worstModel < 0.001);
        BOOST_TEST(worstRejection > 48.0);
    }
}

// The decimators keep the passband and reject whatever would fold into it.
BOOST_AUTO_TEST_CASE(downsampler_passband_and_alias_rejection) {
    for (int factor : {2, 4, 8}) {
        double lo = 1e9, hi = -1e9, worstModel = 0.0;
        for (double f : kPassbandTones) {
            const double gain = toDb(measureDownsampler(factor, f, f));
            lo = std::min(lo, gain);
            hi = std::max(hi, gain);
            worstModel =
                std::max(worstModel, std::fabs(gain - toDb(chainMagnitude(kDown, factor, f, kHostRate))));
        }
        // Tones that fold onto 1 kHz, 10 kHz and 20 kHz from every image position below the
        // oversampled Nyquist.
        double worstRejection = 1e9;
        for (double f : {1000.0, 10000.0, 20000.0}) {
            for (int k = 1; k < factor; ++k) {
                for (double fIn : {k * kHostRate - f, k * kHostRate + f}) {
                    if (fIn >= factor * kHostRate / 2.0) continue;
                    worstRejection = std::min(worstRejection, -toDb(measureDownsampler(factor, fIn, f)));
                }
            }
        }
        BOOST_TEST_MESSAGE("downsampler " << factor << "x to 48 kHz, 20 Hz..20 kHz: passband ripple "
                                          << (hi - lo) << " dB (gain " << lo << " .. " << hi
                                          << " dB), alias rejection >= " << worstRejection << " dB");
        BOOST_TEST(hi - lo < 0.001);
        BOOST_TEST(std::fabs(hi) < 0.001);
        BOOST_TEST(worstModel < 0.001);
        BOOST_TEST(worstRejection > 95.0);
    }
}

BOOST_AUTO_TEST_CASE(round_trip_sweep_is_flat) {
    for (int factor : {2, 4, 8}) {
        double worst = 0.0;
        for (double f : kPassbandTones) worst = std::max(worst, std::fabs(toDb(measureRoundTrip(factor, f))));
        BOOST_TEST_MESSAGE("round trip " << factor << "x at 48 kHz, 20 Hz..20 kHz: within " << worst
                                         << " dB");
        BOOST_TEST(worst < 0.001);
    }
}

BOOST_AUTO_TEST_SUITE_END()
