// Helpers of the tape tests that run the whole signal path of the tape module without the module
// class: per-block values, front end, oversampled core and back end, in the order the module's
// process calls them, on a state block set up as the block set-up re-initialises it.
#pragma once

#include "Marlo/PX_MarloBackEnd.h"
#include "Marlo/PX_MarloCore.h"
#include "tests/tape/TapeEngineKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TapeTest {

// Flat settings: no record or repro EQ, no pre-emphasis, no compander, no wow, the noises and
// the crosstalk at their lowest.
inline void setFlat(PX_MarloParams& p) {
    p.eqpre = 0;
    p.eqpost = -1;
    p.pemph = 0.0f;
    p.cm_on = 0;
    p.wowfltr = 0.0f;
    p.hiss = -120.0f;
    p.mnoise = -100.0f;
    p.xtalk = -80.0f;
}

class Chain {
public:
    static constexpr int kFrames = 64;

    explicit Chain(float hostRate, bool reference = false) : e(hostRate, reference) {}

    // One block of `frames` frames (at most 64): in → out; in and out may be the same buffers.
    void block(const float* inL, const float* inR, float* outL, float* outR, int frames = kFrames) {
        PX_MarloState& s = *e.state;
        const bool bypass = e.params.bypass != 0;
        resizeOnChange(bypass);
        e.compute(tempo);
        float l[kFrames], r[kFrames];
        std::copy(inL, inL + frames, l);
        std::copy(inR, inR + frames, r);
        if (bypass) {
            PX_MarloFrontEnd::processBypassed(s, e.params, l, r, frames);
            PX_MarloBackEnd::processBypassed(s, e.params, l, r, outL, outR, frames);
            return;
        }
        PX_MarloRates rates = e.rates;
        rates.frames = frames;
        rates.osFrames = frames * rates.factor;
        rates.delayFrames = frames * (rates.factor >= 4 ? 4 : 2);
        PX_MarloFrontEnd::process(s, e.params, e.block, l, r, frames);
        const float tracker = PX_MarloCore::process(s, e.block, rates, l, r, outL, outR);
        PX_MarloBackEnd::process(s, e.params, e.block, outL, outR, frames, tracker);
    }

    // The whole of two equally long inputs, in 64-frame blocks (a shorter last block).
    void run(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
             std::vector<float>& outR) {
        outL.assign(inL.size(), 0.0f);
        outR.assign(inR.size(), 0.0f);
        for (size_t i = 0; i < inL.size(); i += kFrames) {
            const int n = static_cast<int>(std::min<size_t>(kFrames, inL.size() - i));
            block(&inL[i], &inR[i], &outL[i], &outR[i], n);
        }
    }

    // `seconds` of silence, so that the head smoothers and the bias fade-in settle.
    void settle(double seconds) {
        const std::vector<float> zero(static_cast<size_t>(seconds * e.rates.hostRate), 0.0f);
        std::vector<float> l, r;
        run(zero, zero, l, r);
    }

    Engine e;
    double tempo = 120.0;

private:
    // What the block set-up does when the mode changes or bypass switches on: the tape lines
    // take the mode's length and are cleared, and so are the feedback return rings.
    void resizeOnChange(bool bypass) {
        PX_MarloState& s = *e.state;
        if ((bypass && !s.lastBypass) || e.params.mode != s.lastMode) {
            const bool delay = e.params.mode == kModeDelay && !s.tape.reference;
            s.tape.allocateDelay(delay ? PX_MarloTape::kMainDelayLength : PX_MarloTape::kShortDelayLength);
            for (auto& ring : s.feedbackRing) std::fill(std::begin(ring), std::end(ring), 0.0f);
        }
        s.lastBypass = bypass ? 1 : 0;
        s.lastMode = e.params.mode;
    }
};

// The index of the largest |x|.
inline size_t peakIndex(const std::vector<float>& x) {
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    return best;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline std::vector<float> sine(double frequency, double amplitude, double rate, size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] =
            static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return x;
}

} // namespace TapeTest
