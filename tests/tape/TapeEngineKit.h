// Helpers of the tape tests that run the per-block values and the per-sample stages: a value
// block with the parameters' defaults, and an engine that sets up a state block the way the
// block set-up re-initialises it at a host rate, with the 25 smoothers settled on the values.
#pragma once

#include "Marlo/PX_MarloBlock.h"
#include "Marlo/PX_MarloFrontEnd.h"
#include "tests/tape/TapeTestKit.h"

#include <cmath>
#include <complex>
#include <vector>

namespace TapeTest {

// The value block as a fresh instance holds it: every parameter at its default.
inline PX_MarloParams defaultParams() {
    PX_MarloParams p{};
    p.ingain = 0.0f;
    p.ogain = 0.0f;
    p.speed = 15.0f;
    p.bias = 0.0f;
    p.pemph = 50.0f;
    p.cheadr = 9.0f;
    p.vuref = -12.0f;
    p.hiss = -85.0f;
    p.mnoise = -75.0f;
    p.xtalk = -50.0f;
    p.wowfltr = 10.0f;
    for (int h = 0; h < 4; ++h) {
        p.hdist[h] = 0.0f;
        p.hlvl[h] = h == 0 ? 100.0f : 0.0f;
        p.hpan[h] = 0.0f;
        p.hmrate[h] = 4.0f;
        p.hmamt[h] = 0.0f;
    }
    p.feedbk = 0.0f;
    p.mix = 100.0f;
    p.fbhp = 200.0f;
    p.fblp = 4000.0f;
    p.hbump = 50.0f;
    p.hgap = 3.0f;
    p.cm_mix = 100.0f;
    p.azimuth = 0.0f;
    p.makeup = 1;
    p.eqpre = 3;
    p.eqpost = -1;
    p.tptype = 1;
    p.fblimit = 1;
    p.cm_post = -1;
    p.cm_on = 1;
    p.frange = 5.0f;
    p.flangeDirection = 1.0f;
    p.flangeCentre = 0.5f;
    p.ffinmul = 1.0f;
    p.ffoumul = 1.0f;
    p.fshpin = 0.5f;
    p.fshpout = 0.5f;
    p.ffin = 6;
    p.ffout = 6;
    return p;
}

// The current value of the parameter each smoother follows.
inline float smoothedSource(const PX_MarloParams& p, int i) {
    switch (i) {
    case kSmoothSpeed:
        return p.speed;
    case kSmoothBias:
        return p.bias;
    case kSmoothGap:
        return p.hgap;
    case kSmoothInGain:
        return p.ingain;
    case kSmoothOutGain:
        return p.ogain;
    case kSmoothMix:
        return p.mix;
    case kSmoothPreEmphasis:
        return p.pemph;
    case kSmoothFeedback:
        return p.feedbk;
    case kSmoothFeedbackHighpass:
        return p.fbhp;
    case kSmoothFeedbackLowpass:
        return p.fblp;
    case kSmoothManualFlange:
        return p.fmanual;
    case kSmoothCompanderMix:
        return p.cm_mix;
    case kSmoothAzimuth:
        return p.azimuth;
    default:
        break;
    }
    if (i < kSmoothHeadLevel1) return p.hdist[i - kSmoothHeadDistance1];
    if (i < kSmoothHeadBalance1) return p.hlvl[i - kSmoothHeadLevel1];
    return p.hpan[i - kSmoothHeadBalance1];
}

// A state block set up at a host rate as the block set-up re-initialises it, with its value
// block. `settle` puts every smoother on its parameter's value; `compute` runs the per-block
// values for one block.
class Engine {
public:
    explicit Engine(float hostRate, bool reference = false, int32_t frames = 64) : params(defaultParams()) {
        state->tape.reference = reference ? 1 : 0;
        state->tape.reset();
        state->tapeResetDone = 1;
        setRate(hostRate, frames);
    }

    void setRate(float hostRate, int32_t frames = 64) {
        rates = PX_MarloState::computeRates(hostRate, frames);
        PX_MarloState& s = *state;
        s.updateRates(rates);
        s.prepare();
        params.resetWorkingWords();
        s.setMeterFollowers(false, frames);
        s.tape.setRates(rates.hostRate, rates.osRate, rates.midRate);
        const float blockRate = PX_MarloDsp::clampRange(rates.blockRate, 1.0f, 384000.0f);
        for (int i = 0; i < kNumSmoothers; ++i)
            s.smoothers[i].setFrequency(PX_MarloState::kSmootherHz[i], blockRate);
        s.flangerFade.setFrequency(10.0f, blockRate);
        s.flangerDepth.setFrequency(10.0f, blockRate);
        for (int ch = 0; ch < 2; ++ch) {
            s.limiterEnvelope[ch].setFrequency(499.9999f, hostRate);
            s.limiterGain[ch].setTimes(0.0005f, 0.150f, hostRate);
            s.rmsDetector[ch].setFrequency(0.3999f, hostRate);
        }
        settle();
    }

    void settle() {
        for (int i = 0; i < kNumSmoothers; ++i) state->smoothers[i].state = smoothedSource(params, i);
    }

    void compute(double tempo = 120.0) {
        settle();
        block.compute(*state, params, rates, tempo);
    }

    StateBlock state;
    PX_MarloParams params;
    PX_MarloRates rates{};
    PX_MarloBlock block{};
};

// Amplitude and phase of a steady sinusoid at `frequency` in `x` (sampled at `rate`), by
// correlation over the whole run (which should span whole periods or many of them).
inline std::complex<double> phasor(const std::vector<double>& x, double frequency, double rate) {
    std::complex<double> acc = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        acc += x[n] * std::polar(1.0, -2.0 * M_PI * frequency * static_cast<double>(n) / rate);
    return acc * (2.0 / static_cast<double>(x.size()));
}

inline double toDb(double gain) {
    return 20.0 * std::log10(gain);
}

} // namespace TapeTest
