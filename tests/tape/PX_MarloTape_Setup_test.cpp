/*
 * Checks the tape engine's set-up methods, each run after a reset and after setEngineRates has
 * given the engine a host rate. Coefficients are compared either with one-pole formulas worked in
 * double or with a float OnePole set the same way. The record and repro EQ curves are checked by
 * running a sine through the engine's own filter records, one sample at a time, and comparing the
 * measured gain with the analytic one-pole response of each standard. Speed, band limits, gap,
 * bump and azimuth are checked through the lengths, gains and coefficients the setters store.
 */
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeEngineKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <vector>

using TapeTest::StateBlock;

namespace {

// The engine's one-pole coefficient, in double: the rate held within [1, 384000], the corner
// within [0.0001, rate / 2].
double onePoleA(double fc, double fs) {
    // A corner at exactly half the rate gives a = 1 − e^−π ≈ 0.957.
    fs = std::min(std::max(fs, 1.0), 384000.0);
    fc = std::min(std::max(fc, 0.0001), fs / 2.0);
    return 1.0 - std::exp(-2.0 * M_PI * fc / fs);
}

// A coefficient made by a real OnePole, for comparisons that must match to the bit.
float onePoleCoefficient(float fc, float fs) {
    OnePole p{};
    p.setFrequency(fc, fs);
    return p.a;
}

// The lowpass response a / (1 − (1 − a) z⁻¹) of a one-pole at f.
std::complex<double> lowpass(double a, double f, double fs) {
    // z⁻¹ on the unit circle at f.
    const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * f / fs);
    return a / (1.0 - (1.0 - a) * zi);
}

// The record and repro EQ standards as published: corners in Hz and gains.
struct RecRow {
    const char* name;
    double eq1, eq2, g0, g1, g2;
};
constexpr RecRow kRec[5] = {
    {"Flat", 22000, 1, 1, 0, 0},  {"IEC 7.5 ips", 2275, 1, 0, 1, 0}, {"IEC 15 ips", 4550, 1, 0, 1, 0},
    {"NAB", 3180, 11, 0, 1, 4.5}, {"AES 30 ips", 9100, 1, 0, 1, 0},
};
// shelf and highpass are corners; s0 is the plain gain and s1 the amount of the high-passed part,
// before the host-rate factor is applied.
struct ReproRow {
    const char* name;
    double shelf, highpass, s0, s1;
};
constexpr ReproRow kRepro[5] = {
    {"Flat", 22000, 1, 1, 0},        {"IEC 7.5 ips", 22000, 3, 1, 60}, {"IEC 15 ips", 22000, 3, 1, 27.5},
    {"NAB", 22000, 50, 0.975, 41.5}, {"AES 30 ips", 22000, 3, 1, 11},
};

// 1 at 44.1 kHz, falling toward 0.19 at high rates: at 96 kHz it is 0.81 × 0.211 + 0.19 ≈ 0.361.
double shelfFactor(double host) {
    return (44100.0 / host) * (44100.0 / host) * 0.81 + 0.19;
}

double recAnalytic(const RecRow& r, double f, double fs) {
    return std::abs(r.g0 + r.g1 * lowpass(onePoleA(r.eq1, fs), f, fs) +
                    r.g2 * lowpass(onePoleA(r.eq2, fs), f, fs));
}

double reproAnalytic(const ReproRow& r, double f, double fs) {
    // The high-passed part, 1 − LP, is scaled by the amount and added to the plain gain; the whole
    // then passes through the repro high-pass.
    const std::complex<double> shelf =
        (1.0 - lowpass(onePoleA(r.shelf, fs), f, fs)) * (r.s1 * shelfFactor(fs)) + r.s0;
    return std::abs(shelf * (1.0 - lowpass(onePoleA(r.highpass, fs), f, fs)));
}

// Plays a sine of frequency f through `filter` (one sample in, one out) until the slowest corner
// has settled, then measures the amplitude over whole periods.
template <typename Filter>
double measure(Filter&& filter, double f, double fs, double slowestHz) {
    // Eight time constants of the slowest corner plus 20 ms: for a 1 Hz corner at 44.1 kHz, about
    // 57000 samples.
    const int settle = static_cast<int>(fs * (8.0 / (2.0 * M_PI * slowestHz) + 0.02));
    // At least four periods, or about 50 ms worth above 80 Hz: 1 kHz gets 50 periods.
    const int periods = std::max(4, static_cast<int>(std::ceil(0.05 * f)));
    // Rounded to whole samples, so the span covers whole periods only to within a sample.
    const int length = static_cast<int>(std::lround(periods * fs / f));
    std::vector<double> out;
    out.reserve(static_cast<size_t>(length));
    for (int n = 0; n < settle + length; ++n) {
        // The input is made in float, as the engine sees it.
        const float x = static_cast<float>(std::sin(2.0 * M_PI * f * n / fs));
        const float y = filter(x);
        if (n >= settle) out.push_back(y);
    }
    return std::abs(TapeTest::phasor(out, f, fs));
}

std::vector<double> sweepFrequencies() {
    std::vector<double> f;
    // 21 points half an octave apart (10^0.15 ≈ 1.41), from 20 Hz up to 20 kHz at k = 20.
    for (int k = 0; k <= 20; ++k) f.push_back(20.0 * std::pow(10.0, 0.15 * k));
    return f;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloTape_Setup_suite)

BOOST_AUTO_TEST_CASE(record_eq_standards_match_their_curves) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        for (int rec = 0; rec < 5; ++rec) {
            const RecRow& row = kRec[rec];
            // Repro stays Flat here, so only the record standard is under test.
            t.setEqStandards(rec, 0);
            BOOST_TEST(t.recEqActive == rec);
            // The second lowpass weight is stored exactly; only NAB has a nonzero one.
            BOOST_TEST(t.recEqGain[2] == static_cast<float>(row.g2));
            double worst = 0.0;
            for (double f : sweepFrequencies()) {
                // Points each record's coefficient at its own a before it is stepped.
                t.recEq1[0].link();
                t.recEq2[0].link();
                // The front end's record EQ: g0 · p + g1 · EQ1(p) + g2 · EQ2(p).
                const auto eq = [&t](float p) {
                    return t.recEqGain[0] * p + t.recEqGain[1] * t.recEq1[0].step(p) +
                           t.recEqGain[2] * t.recEq2[0].step(p);
                };
                // The slowest corner sets the settle time: the second corner when it is weighted,
                // otherwise 1 kHz, which is below every first corner in the table.
                const double measured = TapeTest::toDb(measure(eq, f, rate, row.g2 != 0 ? row.eq2 : 1000.0));
                const double expected = TapeTest::toDb(recAnalytic(row, f, rate));
                worst = std::max(worst, std::fabs(measured - expected));
                // Every sweep point must land within 0.1 dB of the formula.
                BOOST_TEST(std::fabs(measured - expected) < 0.1, row.name << " at " << f << " Hz, " << rate
                                                                          << " Hz: " << measured << " dB vs "
                                                                          << expected);
            }
            // The 44.1 kHz curve is logged for reading, not tested.
            if (rate == 44100.0f)
                BOOST_TEST_MESSAGE("Rec EQ "
                                   << row.name << " at 44.1 kHz: 20 Hz "
                                   << TapeTest::toDb(recAnalytic(row, 20, rate)) << " dB"
                                   << ", 1 kHz " << TapeTest::toDb(recAnalytic(row, 1000, rate))
                                   << " dB, 10 kHz " << TapeTest::toDb(recAnalytic(row, 10000, rate))
                                   << " dB, 20 kHz " << TapeTest::toDb(recAnalytic(row, 20000, rate))
                                   << " dB; largest deviation " << worst << " dB");
        }
    }
}

BOOST_AUTO_TEST_CASE(repro_eq_standards_match_their_curves) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        for (int repro = 0; repro < 5; ++repro) {
            const ReproRow& row = kRepro[repro];
            t.setEqStandards(0, repro);
            // The stored shelf amount must be the standard's amount times the host-rate factor, to
            // within 1e-5 even for Flat's amount of zero.
            BOOST_TEST(std::fabs(t.reproShelfGain[1] - row.s1 * shelfFactor(rate)) < 1e-5 * (row.s1 + 1));
            double worst = 0.0;
            for (double f : sweepFrequencies()) {
                t.reproShelf[0].link();
                t.reproHighpass[0].link();
                // The back end's repro EQ: shelf, then high-pass.
                const auto eq = [&t](float p) {
                    // The shelf: the input minus its lowpass is the high-passed part, scaled by
                    // the amount and added to the input times the plain gain.
                    p = (p - t.reproShelf[0].step(p)) * t.reproShelfGain[1] + p * t.reproShelfGain[0];
                    return p - t.reproHighpass[0].step(p);
                };
                // The repro high-pass, between 1 and 50 Hz, is always the slowest corner here.
                const double measured = TapeTest::toDb(measure(eq, f, rate, row.highpass));
                const double expected = TapeTest::toDb(reproAnalytic(row, f, rate));
                worst = std::max(worst, std::fabs(measured - expected));
                BOOST_TEST(std::fabs(measured - expected) < 0.1, row.name << " at " << f << " Hz, " << rate
                                                                          << " Hz: " << measured << " dB vs "
                                                                          << expected);
            }
            if (rate == 44100.0f || rate == 96000.0f)
                BOOST_TEST_MESSAGE("Repro EQ "
                                   << row.name << " at " << rate << " Hz: 20 Hz "
                                   << TapeTest::toDb(reproAnalytic(row, 20, rate)) << " dB, 1 kHz "
                                   << TapeTest::toDb(reproAnalytic(row, 1000, rate)) << " dB, 10 kHz "
                                   << TapeTest::toDb(reproAnalytic(row, 10000, rate)) << " dB, 20 kHz "
                                   << TapeTest::toDb(reproAnalytic(row, 20000, rate))
                                   << " dB; largest deviation " << worst << " dB");
        }
    }
}

BOOST_AUTO_TEST_CASE(eq_standard_details) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    // At 96 kHz the repro shelf amounts shrink by c = 0.19 + 0.81 × (44100 / 96000)².
    TapeTest::setEngineRates(t, 96000.0f);
    t.setEqStandards(2, 2);
    // 27.5 is the IEC 15 ips amount, so the ratio must equal the factor 0.361.
    BOOST_TEST(std::fabs(t.reproShelfGain[1] / 27.5f - 0.361f) < 0.0005f);
    // Flat repro: a plain gain of 1 and a 1 Hz high-pass.
    t.setEqStandards(3, 0);
    BOOST_TEST(t.reproShelfGain[0] == 1.0f);
    BOOST_TEST(t.reproShelfGain[1] == 0.0f);
    // Checked on the right channel's record; the left one is checked below for NAB.
    BOOST_TEST(t.reproHighpass[1].a == onePoleCoefficient(1.0f, 96000.0f));
    // "Same as Rec" (−1) takes the record standard; indexes beyond the list count as Flat.
    t.setEqStandards(3, -1);
    // Rec index 3 is NAB, so −1 gives NAB repro: a plain gain of 0.975 and a 50 Hz high-pass.
    BOOST_TEST(t.reproShelfGain[0] == 0.975f);
    BOOST_TEST(t.reproHighpass[0].a == onePoleCoefficient(50.0f, 96000.0f));
    t.setEqStandards(9, 7);
    // Record index 9 is out of range and falls back to Flat: active index 0 and a dry gain of 1.
    BOOST_TEST(t.recEqActive == 0);
    BOOST_TEST(t.recEqGain[0] == 1.0f);
    // Repro index 7 is out of range too and has no shelf.
    BOOST_TEST(t.reproShelfGain[1] == 0.0f);
    // Corners above half the host rate are held there: at 32 kHz the 22 kHz corners sit at 16 kHz.
    TapeTest::setEngineRates(t, 32000.0f);
    t.setEqStandards(0, 1);
    // Repro 1 and rec 0 both use 22 kHz corners, so both show the hold at half the rate.
    BOOST_TEST(t.reproShelf[0].a == onePoleCoefficient(16000.0f, 32000.0f));
    BOOST_TEST(t.recEq1[1].a == onePoleCoefficient(16000.0f, 32000.0f));
}

BOOST_AUTO_TEST_CASE(speed_setup) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    struct Row {
        float in, stored;
    };
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        const PX_MarloRates r = PX_MarloState::computeRates(rate, 64);
        // Delay-stage samples per second: delayFrames over frames, times the host rate; at 44.1
        // kHz that is 256 / 64 × 44100 = 176400.
        const float delayRate = static_cast<float>(r.delayFrames / r.frames) * rate;
        // Speeds below 1.8749 ips are raised to it and speeds above 30 ips are lowered to 30;
        // values in range, the lower bound included, pass unchanged.
        for (const Row& row : {Row{0.0f, 1.8749f}, Row{60.0f, 30.0f}, Row{15.0f, 15.0f}, Row{7.5f, 7.5f},
                               Row{1.8749f, 1.8749f}}) {
            // Both tape types are run, since the wow smoother's corner depends on the type.
            for (int32_t type : {0, 1}) {
                t.tapeType = type;
                t.setSpeed(row.in);
                BOOST_TEST(std::fabs(t.speed - row.stored) < 1e-5f, row.in << " ips");
                // The hiss offset falls 0.4 dB per ips, which is −6 dB at 15 ips.
                BOOST_TEST(std::fabs(t.speedHissOffsetDb - row.stored * -0.4f) < 1e-4f);
                // The wow oscillators run at the same frequencies in Hz at every host rate.
                const double a = row.stored * 0.13333334;
                // An increment per delay-stage sample converts to hertz as increment × delayRate /
                // 2048; the first oscillator must run at 6.67 × a Hz, which is 13.34 Hz at 15 ips.
                BOOST_TEST(std::fabs(t.wowLfo[0].increment * delayRate / 2048.0 - a * 6.67) <
                           1e-4 * a * 6.67);
                // The second oscillator runs at 6.71 × a + 21 Hz, which is 34.42 Hz at 15 ips.
                BOOST_TEST(std::fabs(t.wowLfo[1].increment * delayRate / 2048.0 - (a * 6.71 + 21.0)) < 1e-3);
                // The asperity corner falls with speed: 333.5 / 1.5 ≈ 222 Hz at 15 ips, set at the
                // oversampled rate.
                const float asperityHz = 333.5f / (static_cast<float>(a) * 0.25f + 1.0f);
                BOOST_TEST(std::fabs(t.asperityHighpass[1].a - onePoleCoefficient(asperityHz, r.osRate)) <
                           1e-7f);
                // The asperity lowpass and high-pass share one coefficient.
                BOOST_TEST(t.asperityLowpass[0].a == t.asperityHighpass[0].a);
                // The wow smoother's corner is 1000 / speed Hz for type 0 and 500 / speed for type
                // 1, at the delay-stage rate: 66.7 or 33.3 Hz at 15 ips.
                const float wowHz = (type == 0 ? 1000.0f : 500.0f) / t.speed;
                BOOST_TEST(t.wowSmoother[1].a == onePoleCoefficient(wowHz, delayRate));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(band_limits_and_integrator) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        // Index 0 sets the input high-pass and the drive lowpass; index 1 sets the output
        // high-pass and the output lowpass.
        t.setBandLimits(0, 5.0f, 22000.0f);
        t.setBandLimits(1, 7.0f, 20000.0f);
        t.setIntegratorFilters(25.0f);
        BOOST_TEST(t.inputHighpass[0].a == onePoleCoefficient(5.0f, rate));
        // The lowpass corner scales with the host rate: 22 kHz at 44.1 kHz and about 47.9 kHz at
        // 96 kHz, still under half the rate.
        BOOST_TEST(t.driveLowpass[1].a == onePoleCoefficient(22000.0f * rate / 44100.0f, rate));
        BOOST_TEST(t.outputHighpass[1].a == onePoleCoefficient(7.0f, rate));
        BOOST_TEST(t.outputLowpass[0].a == onePoleCoefficient(20000.0f * rate / 44100.0f, rate));
        // The playback integrator runs at the host rate, not the oversampled one.
        BOOST_TEST(t.playbackIntegrator[1].a == onePoleCoefficient(25.0f, rate));
        // Any other index sets nothing.
        const float before = t.inputHighpass[0].a;
        t.setBandLimits(2, 500.0f, 1000.0f);
        BOOST_TEST(t.inputHighpass[0].a == before);
    }
}

BOOST_AUTO_TEST_CASE(gap_and_bump_at_15_ips) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    TapeTest::setEngineRates(t, 44100.0f); // os 352800
    t.setSpeed(15.0f);
    t.setGapBumpAzimuth(3.0f, 0.07f, 0.49f, 0.0f);
    // The gap corner for these settings: 15 / (3 × 0.0001 × 3.94) × 0.5 = 15 / 0.001182 × 0.5 ≈
    // 6345 Hz.
    const double e = 15.0 / (3.0 * 0.0001 * 3.94) * 0.5;
    BOOST_TEST(std::fabs(e - 6345) < 1);
    // The gap delay is the oversampled rate over that corner: 352800 / 6345 ≈ 55.6 samples.
    BOOST_TEST(std::fabs(t.gapDelayLength - 55.6f) < 0.05f);
    // The bump delay comes out at 25 times the gap delay here.
    BOOST_TEST(std::fabs(t.bumpDelayLength - 1390.0f) < 0.5f);
    BOOST_TEST(std::fabs(t.gapLowpass[1].a - onePoleA(e, 352800.0)) < 1e-6);
    // The second bump lowpass sits at e × 0.001 + 50 ≈ 56.3 Hz.
    BOOST_TEST(std::fabs(t.bumpLowpass2[0].a - onePoleA(e * 0.001 + 50.0, 352800.0)) < 1e-7);
    BOOST_TEST(t.gapGain == 0.07f);
    BOOST_TEST(t.bumpGain == 0.49f);
    BOOST_TEST(std::fabs(t.gapDependentGain - 1.3f / 1.2f) < 1e-6f);
    // Zero azimuth leaves both reads unshifted.
    BOOST_TEST(t.azimuthOffset[0] == 0.0f);
    BOOST_TEST(t.azimuthOffset[1] == 0.0f);
    // The gap width is held within [0.1, 10].
    t.setGapBumpAzimuth(0.0f, 0.07f, 0.49f, 0.0f);
    // A gap of zero is held at 0.1: e = 15 / (0.1 × 0.000394) × 0.5 ≈ 190355 Hz, giving a delay of
    // about 1.85 samples.
    BOOST_TEST(std::fabs(t.gapDelayLength - 352800.0 / (15.0 / (0.1 * 0.000394) * 0.5)) < 1e-4);
    // The gap-dependent gain follows the held width, not the width asked for.
    BOOST_TEST(std::fabs(t.gapDependentGain - 1.3f / 1.49f) < 1e-6f);
}

// A slow tape with a wide gap asks for a bump echo longer than the 16384-sample ring: the read
// must still return the sample that old (the longest the ring holds), never a newer one that a
// masked index would wrap onto.
BOOST_AUTO_TEST_CASE(bump_delay_stays_within_its_ring) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        for (float speed : {1.8749f, 3.75f, 7.5f, 30.0f}) {
            for (float gap : {1.0f, 3.0f, 5.0f}) {
                for (float azimuth : {0.0f, 2.0f}) {
                    t.setSpeed(speed);
                    t.setGapBumpAzimuth(gap, 0.07f, 0.49f, azimuth);
                    // At most 16382, so reads of whole and whole + 1 samples back stay within the
                    // 16384-sample ring.
                    BOOST_TEST(t.bumpDelayLength <= 16382.0f);
                    BOOST_TEST(t.bumpDelayLength > 0.0f);
                    BOOST_TEST(t.gapDelayLength <= t.bumpDelayLength);
                }
            }
        }
    }
    TapeTest::setEngineRates(t, 44100.0f);
    t.setSpeed(1.8749f);
    t.setGapBumpAzimuth(5.0f, 0.07f, 0.49f, 0.0f);
    // The request is held at the ring's limit.
    BOOST_TEST(t.bumpDelayLength == 16382.0f); // asked for about 18530
    PX_MarloEchoLine& line = t.bumpDelay;
    // Each frame's value is its own index, negated on the right, so a read shows how far back it
    // reached and which channel it came from.
    for (int n = 0; n < 20000; ++n) line.write(static_cast<float>(n), -static_cast<float>(n));
    // The newest frame is 19999; the read takes the frames 16382 and 16383 behind it, and both
    // are still in the ring, each channel in its own slot.
    const int32_t whole = static_cast<int32_t>(t.bumpDelayLength);
    BOOST_TEST(line.read_ix(0, whole) == 19999.0f - 16382.0f);
    BOOST_TEST(line.read_ix(1, whole) == -(19999.0f - 16382.0f));
    BOOST_TEST(line.read_ix(0, whole + 1) == 19999.0f - 16383.0f);
    BOOST_TEST(line.read_ix(1, whole + 1) == -(19999.0f - 16383.0f));
}

// Azimuth: positive delays the left read, negative the right, by the same time at every host
// rate (the offsets are in delay-stage samples, whose rate halves per frame above 96 kHz).
BOOST_AUTO_TEST_CASE(azimuth_offsets) {
    StateBlock s;
    PX_MarloTape& t = s->tape;
    t.reset();
    double seconds[5] = {};
    int i = 0;
    for (float rate : TapeTest::kRates) {
        TapeTest::setEngineRates(t, rate);
        t.setSpeed(15.0f);
        t.setGapBumpAzimuth(3.0f, 0.07f, 0.49f, 1.0f);
        // A positive azimuth shifts only the left read.
        BOOST_TEST(t.azimuthOffset[0] > 0.0f);
        BOOST_TEST(t.azimuthOffset[1] == 0.0f);
        // The offset in delay-stage samples over the delay-stage rate gives seconds.
        seconds[i++] = t.azimuthOffset[0] / t.delayRate;
        const float left = t.azimuthOffset[0];
        t.setGapBumpAzimuth(3.0f, 0.07f, 0.49f, -1.0f);
        BOOST_TEST(t.azimuthOffset[0] == 0.0f);
        // A negative azimuth of the same size moves the same offset to the right read.
        BOOST_TEST(t.azimuthOffset[1] == left);
        // The tilted gap reads wider: w = (sin |azimuth| + 1) × gap.
        const double e = 15.0 / ((std::sin(1.0) + 1.0) * 3.0 * 0.000394) * 0.5;
        // The gap delay is the oversampled rate over the widened corner.
        BOOST_TEST(std::fabs(t.gapDelayLength - t.osRate / e) < 1e-3);
    }
    // The expected time is worked from azimuth, gap and speed alone; no host rate enters it.
    const double h = (std::cos(1.0 / 60.0) * 3.0 + std::tan(1.0 / 60.0) * 6350.0 - 3.0) * 3.93701e-5 / 15.0;
    // Every host rate must give that time to a relative 1e-4.
    for (double sec : seconds) BOOST_TEST(std::fabs(sec - h) < 1e-4 * h, sec << " s vs " << h);
}

BOOST_AUTO_TEST_SUITE_END()
