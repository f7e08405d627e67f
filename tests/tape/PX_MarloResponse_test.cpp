// The frequency response of the tape path in Studio with Rec EQ and Repro EQ Flat and the
// compander off, every other setting at its default. The front end and the back end are linear
// for small signals and are held against their one-pole formulas; the oversampled core (bias,
// saturation, gap loss, playback head) is not, so the whole path is measured and its figures
// logged. The pre-emphasis lifts 14 kHz by about 6 dB (8.5 dB at 96 kHz); the core's playback head
// differentiates and its gap loss dulls the top; the back end's integrator undoes the
// differentiation; so the path stays within about a decibel of flat.
#include "tests/tape/MarloModuleKit.h"
#include "tests/tape/TapeChainKit.h"

#include <boost/test/unit_test.hpp>

#include <complex>
#include <cstdio>
#include <cstring>

using namespace TapeTest;

namespace {

using cd = std::complex<double>;

// A one-pole lowpass of cut-off fc at rate fs, with the coefficient the tape module makes.
cd lowpass(double fc, double fs, double f) {
    OnePole p{};
    p.setFrequency(static_cast<float>(fc), static_cast<float>(fs));
    const double a = p.a;
    return a / (1.0 - (1.0 - a) * std::polar(1.0, -2.0 * M_PI * f / fs));
}
cd highpass(double fc, double fs, double f) {
    return 1.0 - lowpass(fc, fs, f);
}

// The small-signal gain of the soft clip of the front and back end: 1.5 × 0.6942.
constexpr double kSoftClipSlope = 1.5 * 0.6942;

void setStudioFlat(PX_MarloParams& p) {
    p.mode = kModeStudio;
    p.eqpre = 0;
    p.eqpost = 0;
    p.cm_on = 0;
}

struct Stages {
    double frontEnd, core, backEnd; // gains, not dB
};

// A sine of `frequency` through the chain, block by block; the gain of each stage at that
// frequency, measured over the second half of half a second.
Stages measureStages(Chain& chain, double frequency, double amplitude) {
    const double rate = chain.e.rates.hostRate;
    const size_t total = static_cast<size_t>(rate * 0.5);
    const std::vector<float> in = sine(frequency, amplitude, rate, total);
    std::vector<double> x, fe, core, out;
    PX_MarloState& s = *chain.e.state;
    for (size_t i = 0; i < total; i += Chain::kFrames) {
        const int n = static_cast<int>(std::min<size_t>(Chain::kFrames, total - i));
        chain.e.compute(chain.tempo);
        float l[Chain::kFrames], r[Chain::kFrames], outL[Chain::kFrames], outR[Chain::kFrames];
        std::copy(&in[i], &in[i] + n, l);
        std::copy(&in[i], &in[i] + n, r);
        PX_MarloRates rates = chain.e.rates;
        rates.frames = n;
        rates.osFrames = n * rates.factor;
        rates.delayFrames = n * (rates.factor >= 4 ? 4 : 2);
        PX_MarloFrontEnd::process(s, chain.e.params, chain.e.block, l, r, n);
        const std::vector<float> feL(l, l + n);
        const float tracker = PX_MarloCore::process(s, chain.e.block, rates, l, r, outL, outR);
        const std::vector<float> coreL(outL, outL + n);
        PX_MarloBackEnd::process(s, chain.e.params, chain.e.block, outL, outR, n, tracker);
        if (i < total / 2) continue;
        for (int k = 0; k < n; ++k) {
            x.push_back(in[i + static_cast<size_t>(k)]);
            fe.push_back(feL[static_cast<size_t>(k)]);
            core.push_back(coreL[static_cast<size_t>(k)]);
            out.push_back(outL[k]);
        }
    }
    const double gx = std::abs(phasor(x, frequency, rate));
    const double gfe = std::abs(phasor(fe, frequency, rate));
    const double gcore = std::abs(phasor(core, frequency, rate));
    const double gout = std::abs(phasor(out, frequency, rate));
    return {gfe / gx, gcore / gfe, gout / gcore};
}

// The front end for small signals: input high-pass at 5 Hz, drive (6 dB for the default Modern
// tape) into the drive lowpass at 22 kHz × host/44100, the soft clip's slope, and the
// pre-emphasis p = c + amount × HP2(0.5 c + HP1(c)), both one-poles at 18 kHz × (0.67 + 0.33 ×
// host/44100), amount for 50 % at 15 ips.
double frontEndFormula(double host, double f) {
    const double r = host / 44100.0;
    const double n = 0.5;
    const double p = 30.0 / 15.0;
    const double amount = n / (n - (n - 1.0) * 2.030303) * (r * r * 0.015 + 1.0) * (p + 23.0) * p;
    const double preHz = 18000.0 * (0.67 + 0.33 * r);
    const cd pre = 1.0 + amount * highpass(preHz, host, f) * (0.5 + highpass(preHz, host, f));
    const double drive = std::pow(10.0, 6.0 / 20.0);
    return std::abs(highpass(5.0, host, f) * lowpass(22000.0 * r, host, f) * pre) * drive * kSoftClipSlope;
}

// The back end for small signals, relative to 1 kHz: the playback integrator at 25 Hz, the repro
// high-pass at 1 Hz (Flat), the output lowpass at 22 kHz × host/44100 and high-pass at 5 Hz.
double backEndFormula(double host, double f) {
    const auto shape = [host](double g) {
        return std::abs(lowpass(25.0, host, g) * highpass(1.0, host, g) *
                        lowpass(22000.0 * host / 44100.0, host, g) * highpass(5.0, host, g));
    };
    return shape(f) / shape(1000.0);
}

void setByName(ModuleRig& rig, const char* shortName, float value) {
    for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i)
        if (std::strcmp(rig.main->getParameterInfo(i)->shortName, shortName) == 0) return rig.set(i, value);
    BOOST_FAIL("no tape parameter " << shortName);
}

// The module's gain in dB at `frequency` (left output, second half of half a second).
double moduleGainDb(ModuleRig& rig, double frequency, double amplitude) {
    const double rate = rig.rig.pd.sampleRate;
    const size_t total = static_cast<size_t>(rate * 0.5) / 64 * 64;
    const std::vector<float> in = sine(frequency, amplitude, rate, total);
    std::vector<double> x, y;
    for (size_t i = 0; i < total; i += 64) {
        float out[64];
        rig.block(&in[i], &in[i], 4, out);
        if (i < total / 2) continue;
        for (size_t k = 0; k < 64; ++k) {
            x.push_back(in[i + k]);
            y.push_back(out[k]);
        }
    }
    return toDb(std::abs(phasor(y, frequency, rate)) / std::abs(phasor(x, frequency, rate)));
}

// A module in Studio with both EQ standards at the given values and the compander off, settled.
void setUpStudio(ModuleRig& rig, float reproEq) {
    setByName(rig, "mode", 0.0f);
    setByName(rig, "eqpre", 0.0f);
    setByName(rig, "eqpost", reproEq);
    setByName(rig, "cm_on", 0.0f);
    rig.silence(100);
}

// The module's response to an impulse of `height` in both channels, as gain in dB at `frequency`:
// the transform of 2048 samples of the left output divided by the height, averaged over eight
// impulses well apart so that the tape's noises average out.
double impulseGainDb(ModuleRig& rig, float height, double frequency) {
    cd sum = 0.0;
    for (int repeat = 0; repeat < 8; ++repeat) {
        rig.silence(500);
        float in[64] = {};
        in[0] = height;
        for (int32_t b = 0; b < 32; ++b) {
            float out[64];
            rig.block(in, in, 4, out);
            in[0] = 0.0f;
            for (int32_t k = 0; k < 64; ++k)
                sum += static_cast<double>(out[k]) *
                       std::polar(1.0, -2.0 * M_PI * frequency * (64.0 * b + k) / rig.rig.pd.sampleRate);
        }
    }
    return toDb(std::abs(sum) / 8.0 / height);
}

constexpr double kFrequencies[] = {1000.0, 3000.0, 7000.0, 10000.0, 14000.0};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloResponse)

BOOST_AUTO_TEST_CASE(front_and_back_end_follow_their_one_pole_formulas_in_studio_with_flat_eq) {
    for (const float rate : {44100.0f, 96000.0f}) {
        Chain chain(rate);
        setStudioFlat(chain.e.params);
        // Without wow and noise only the signal is measured.
        chain.e.params.wowfltr = 0.0f;
        chain.e.params.hiss = -120.0f;
        chain.e.params.mnoise = -100.0f;
        chain.settle(0.2);
        const Stages low = measureStages(chain, 100.0, 0.01);
        BOOST_TEST(std::fabs(toDb(low.frontEnd) - toDb(frontEndFormula(rate, 100.0))) < 0.05);
        // The core's square law leaves a slowly settling offset that the back end's high-passes
        // shape; from 1 kHz up it no longer reaches the measurement.
        const Stages mid = measureStages(chain, 1000.0, 0.01);
        for (const double f : kFrequencies) {
            const Stages s = measureStages(chain, f, 0.01);
            BOOST_TEST_CONTEXT(rate << " Hz, " << f << " Hz") {
                BOOST_TEST(std::fabs(toDb(s.frontEnd) - toDb(frontEndFormula(rate, f))) < 0.05);
                BOOST_TEST(std::fabs(toDb(s.backEnd / mid.backEnd) - toDb(backEndFormula(rate, f))) < 0.05);
            }
            char line[160];
            std::snprintf(line, sizeof line,
                          "%6.0f Hz host, %5.0f Hz: front end %+6.2f dB, core %+6.2f dB, back end %+6.2f dB",
                          double(rate), f, toDb(s.frontEnd / low.frontEnd), toDb(s.core / low.core),
                          toDb(s.backEnd / low.backEnd));
            BOOST_TEST_MESSAGE(line);
        }
    }
}

// The module's own response with both EQ standards Flat: within a decibel and a half of flat up
// to 14 kHz at 44.1 and 96 kHz. Repro EQ's value 1 is IEC 7.5 ips, not Flat (0; −1 follows Rec
// EQ): its shelf lifts 7 kHz by about 10 dB and 14 kHz by about 13 dB.
BOOST_AUTO_TEST_CASE(the_module_in_studio_with_flat_eq_is_flat_within_a_decibel_and_a_half) {
    for (const float rate : {44100.0f, 96000.0f}) {
        ModuleRig rig(false, rate);
        setUpStudio(rig, 0.0f);
        const double ref = moduleGainDb(rig, 100.0, 0.1);
        for (const double f : kFrequencies) {
            const double g = moduleGainDb(rig, f, 0.1) - ref;
            BOOST_TEST_MESSAGE(rate << " Hz host, Flat: " << f << " Hz " << g << " dB re 100 Hz");
            BOOST_TEST(std::fabs(g) < 1.5, rate << " Hz host, " << f << " Hz: " << g << " dB");
        }
    }
    ModuleRig iec(false, 44100.0f);
    setUpStudio(iec, 1.0f);
    const double ref = moduleGainDb(iec, 100.0, 0.1);
    const double at7k = moduleGainDb(iec, 7000.0, 0.1) - ref;
    const double at14k = moduleGainDb(iec, 14000.0, 0.1) - ref;
    BOOST_TEST_MESSAGE("44100 Hz host, Repro EQ 1 (IEC 7.5 ips): 7 kHz " << at7k << " dB, 14 kHz " << at14k
                                                                         << " dB");
    BOOST_TEST(at7k > 8.0);
    BOOST_TEST(at14k > 11.0);
}

// The tape core is not linear: its bias, soft clips and square law answer a full-scale impulse
// (which the pre-emphasis lifts far above full scale) differently from a sine. An impulse
// of 0.1 comes within a decibel and a half of a sine of 0.1 (within a few tenths from 3 kHz up);
// a unit impulse departs from it by about 7 dB at 1 kHz.
BOOST_AUTO_TEST_CASE(a_small_impulse_gives_the_sine_response_and_a_full_scale_one_does_not) {
    ModuleRig rig(false, 44100.0f);
    setByName(rig, "wowfltr", 0.0f);
    setByName(rig, "hiss", -120.0f);
    setByName(rig, "mnoise", -100.0f);
    setUpStudio(rig, 0.0f);
    double largest = 0.0;
    for (const double f : kFrequencies) {
        const double sineDb = moduleGainDb(rig, f, 0.1);
        const double smallDb = impulseGainDb(rig, 0.1f, f);
        const double unitDb = impulseGainDb(rig, 1.0f, f);
        BOOST_TEST_MESSAGE(f << " Hz: sine " << sineDb << " dB, impulse 0.1 " << smallDb << " dB, impulse 1 "
                             << unitDb << " dB");
        BOOST_TEST(std::fabs(smallDb - sineDb) < 1.5, f << " Hz: " << smallDb << " vs " << sineDb);
        largest = std::max(largest, std::fabs(unitDb - sineDb));
    }
    BOOST_TEST(largest > 5.0);
}

BOOST_AUTO_TEST_SUITE_END()
