/*
 * Computes the real FFT in passes over N floats. The first step reads the input through the
 * bit-reversal table into 4-point spectra, then a fixed 8-point pass follows, then one pass per
 * level combines pairs of spectra using the cosine table. The passes alternate between the
 * caller's buffer and the work buffer. inverse undoes the same steps in reverse order, each at a
 * larger scale, and ends with the bit-reversed scatter. The 1-, 2- and 4-point transforms are
 * written out directly and use neither the tables nor the work buffer.
 */
#include "PlexarFrame/dsp/PX_RealFFT.h"

#include "PlexarFrame/dsp/PX_BitReversalTable.h"
#include "PlexarFrame/dsp/PX_CosineTable.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {

// Beyond this the tables would not fit the 32-bit indexes.
constexpr int32_t kMaximumBits = 30;

// Finds the largest bits with 2^bits <= requested, capped at 30. A request of 12 stops at bits 3
// (8 <= 12, 16 > 12), so 8 points are used and the change is logged. Any request below 1 gives
// bits 0.
int32_t bitsFor(int32_t requested) {
    if (requested < 1) {
        PX_STD::print("PX_RealFFT: length %d refused, using 1", requested);
        return 0;
    }
    int32_t bits = 0;
    while (bits < kMaximumBits && (int32_t{1} << (bits + 1)) <= requested) ++bits;
    if ((int32_t{1} << bits) != requested)
        PX_STD::print("PX_RealFFT: length %d is not a power of two, using %d", requested, int32_t{1} << bits);
    return bits;
}

} // namespace

PX_RealFFT::PX_RealFFT(int32_t requestedLength) : bits(bitsFor(requestedLength)) {
    length = uint32_t{1} << bits;
    bitReversal = new PX_BitReversalTable(bits);
    // Level passes exist only for levels 3 to bits - 1, so the cosine table is needed only from 16
    // points; the work buffer is needed only once the hard-coded cases give way to passes.
    if (bits > 3) cosines = new PX_CosineTable(bits);
    if (bits > 2) work = static_cast<float*>(PX_MALLOC(sizeof(float) * length));
}

// cosines is null below 16 points, and delete of null does nothing.
PX_RealFFT::~PX_RealFFT() {
    if (work) PX_FREE(work);
    delete cosines;
    delete bitReversal;
}

//--- forward -----------------------------------------------------------------------------------

void PX_RealFFT::forward(float* out, const float* in) {
    switch (bits) {
    case 0:
        out[0] = in[0];
        return;
    case 1:
        out[0] = in[0] + in[1];
        out[1] = in[0] - in[1];
        return;
    // Impulse example: in = 1, 0, 0, 0 gives even 1 and odd 0, so out = 1, 1, 1, 0 (real of bins
    // 0, 1, 2, then the imaginary part of bin 1).
    case 2: {
        const float even = in[0] + in[2];
        const float odd = in[1] + in[3];
        out[0] = even + odd;
        out[1] = in[0] - in[2];
        out[2] = even - odd;
        out[3] = in[1] - in[3];
        return;
    }
    default:
        break;
    }
    // The passes ping-pong between `out` and the work buffer; starting in the work buffer for an
    // odd number of bits makes the last pass end in `out`.
    float* d = (bits & 1) ? work : out;
    float* s = (bits & 1) ? out : work;
    // Passes 1 and 2 write to d and pass 3 writes back to s. Each level then writes d, and the
    // swap makes that result the next level's source. For 8 points, d is the work buffer and pass
    // 3 lands in out with no level pass.
    forwardPasses12(d, in);
    forwardPass3(s, d, length);
    for (int32_t level = 3; level < bits; ++level) {
        forwardPass(d, s, level);
        float* t = d;
        d = s;
        s = t;
    }
}

// Each group of four becomes a 4-point spectrum in the same layout as the 4-point case.
void PX_RealFFT::forwardPasses12(float* d, const float* in) const {
    const int32_t* reversed = bitReversal->get();
    for (uint32_t c = 0; c < length; c += 4) {
        const float x0 = in[reversed[c]];
        const float x1 = in[reversed[c + 1]];
        const float x2 = in[reversed[c + 2]];
        const float x3 = in[reversed[c + 3]];
        d[c + 1] = x0 - x1;
        d[c + 3] = x2 - x3;
        const float s0 = x0 + x1;
        const float s2 = x2 + x3;
        d[c] = s0 + s2;
        d[c + 2] = s0 - s2;
    }
}

// This is exactly what forwardPass would do at level 2, where the only twiddle, cos(pi/4) =
// sin(pi/4), is kSqrt2Half; that is why the cosine table starts at level 3.
void PX_RealFFT::forwardPass3(float* s, const float* d, uint32_t n) {
    const float h = kSqrt2Half;
    for (uint32_t c = 0; c < n; c += 8) {
        s[c] = d[c] + d[c + 4];
        s[c + 4] = d[c] - d[c + 4];
        s[c + 2] = d[c + 2];
        s[c + 6] = d[c + 6];
        float v = (d[c + 5] - d[c + 7]) * h;
        s[c + 1] = d[c + 1] + v;
        s[c + 3] = d[c + 1] - v;
        v = (d[c + 5] + d[c + 7]) * h;
        s[c + 5] = v + d[c + 3];
        s[c + 7] = v - d[c + 3];
    }
}

// Merges each pair of n-point spectra, r1 then r2, into one 2n-point spectrum by rotating r2's
// bins by the level's twiddles. Bins 0 and n use reals only. Bin half's twiddle is i, so r1's and
// r2's half-bin reals become its real and imaginary parts unmultiplied.
void PX_RealFFT::forwardPass(float* d, const float* s, int32_t level) const {
    const uint32_t n = uint32_t{1} << level;
    const uint32_t half = n >> 1;
    const float* cs = cosines->level(level);
    for (uint32_t c = 0; c < length; c += 2 * n) {
        const float* r1 = s + c;
        const float* r2 = s + c + n;
        const float* i1 = r1 + half;
        const float* i2 = r2 + half;
        d[c] = r1[0] + r2[0];
        d[c + n] = r1[0] - r2[0];
        d[c + half] = r1[half];
        d[c + n + half] = r2[half];
        for (uint32_t i = 1; i < half; ++i) {
            // The sine is read from the mirrored cosine. At level 4 (n 16, half 8), i 3 reads
            // cos(3 pi/16) at cs[3] and cos(5 pi/16) = sin(3 pi/16) at cs[5].
            const float co = cs[i];
            const float si = cs[half - i];
            const float v = r2[i] * co - i2[i] * si;
            d[c + i] = r1[i] + v;
            // Bin n - i is the conjugate of r1's bin i minus the rotated r2 bin, so v and w serve
            // both bins with opposite signs.
            d[c + n - i] = r1[i] - v;
            const float w = r2[i] * si + i2[i] * co;
            d[c + n + i] = w + i1[i];
            d[c + 2 * n - i] = w - i1[i];
        }
    }
}

//--- inverse -----------------------------------------------------------------------------------

void PX_RealFFT::inverse(const float* in, float* out) {
    switch (bits) {
    case 0:
        out[0] = in[0];
        return;
    case 1:
        out[0] = in[0] + in[1];
        out[1] = in[0] - in[1];
        return;
    // Example: in = 1, 1, 1, 0 (the spectrum of 1, 0, 0, 0) gives even 2 and odd 0, so out = 4, 0,
    // 0, 0, the impulse times N = 4.
    case 2: {
        const float even = in[0] + in[2];
        const float odd = in[0] - in[2];
        out[0] = even + 2.0f * in[1];
        out[1] = odd + 2.0f * in[3];
        out[2] = even - 2.0f * in[1];
        out[3] = odd - 2.0f * in[3];
        return;
    }
    default:
        break;
    }
    // Every pass doubles (the last one quadruples), which makes the result N times the signal.
    // The last pass scatters to the bit-reversed positions of `out`, so the pass before it must
    // end in the work buffer: the first pass writes there when the number of passes before the
    // last one (bits - 2) is odd.
    const float* source = in;
    float* d = (bits & 1) ? work : out;
    float* other = (bits & 1) ? out : work;
    // The caller's spectrum is only read, by the first level.
    for (int32_t level = bits - 1; level >= 3; --level) {
        inversePass(d, source, level);
        source = d;
        float* t = d;
        d = other;
        other = t;
    }
    inversePass3(d, source, length);
    inversePasses12(out, d);
}

// Undoes forwardPass at twice the scale. Sums and differences of bin i and its mirror n - i
// rebuild 2 r1[i] and the doubled rotated r2 bin; rotating that back by the conjugate twiddle
// gives 2 r2[i].
void PX_RealFFT::inversePass(float* s, const float* d, int32_t level) const {
    const uint32_t n = uint32_t{1} << level;
    const uint32_t half = n >> 1;
    const float* cs = cosines->level(level);
    for (uint32_t c = 0; c < length; c += 2 * n) {
        float* r1 = s + c;
        float* r2 = s + c + n;
        float* i1 = r1 + half;
        float* i2 = r2 + half;
        r1[0] = d[c] + d[c + n];
        r2[0] = d[c] - d[c + n];
        r1[half] = 2.0f * d[c + half];
        r2[half] = 2.0f * d[c + n + half];
        for (uint32_t i = 1; i < half; ++i) {
            const float co = cs[i];
            const float si = cs[half - i];
            r1[i] = d[c + i] + d[c + n - i];
            i1[i] = d[c + n + i] - d[c + 2 * n - i];
            const float v = d[c + i] - d[c + n - i];
            const float w = d[c + n + i] + d[c + 2 * n - i];
            r2[i] = v * co + w * si;
            i2[i] = w * co - v * si;
        }
    }
}

// a and b are twice the rotated second-block bin 1; because h squared is 0.5, multiplying by h
// rotates them back to 2 d[c+5] and 2 d[c+7].
void PX_RealFFT::inversePass3(float* d, const float* s, uint32_t n) {
    const float h = kSqrt2Half;
    for (uint32_t c = 0; c < n; c += 8) {
        d[c] = s[c] + s[c + 4];
        d[c + 4] = s[c] - s[c + 4];
        d[c + 2] = 2.0f * s[c + 2];
        d[c + 6] = 2.0f * s[c + 6];
        d[c + 1] = s[c + 1] + s[c + 3];
        d[c + 3] = s[c + 5] - s[c + 7];
        const float a = s[c + 1] - s[c + 3];
        const float b = s[c + 5] + s[c + 7];
        d[c + 5] = (a + b) * h;
        d[c + 7] = (b - a) * h;
    }
}

// Undoes forwardPasses12 at four times the scale, and writes each sample to the position its
// forward counterpart was read from.
void PX_RealFFT::inversePasses12(float* out, const float* d) const {
    const int32_t* reversed = bitReversal->get();
    for (uint32_t c = 0; c < length; c += 4) {
        const float a = d[c] + d[c + 2];
        const float b = d[c] - d[c + 2];
        out[reversed[c]] = a + 2.0f * d[c + 1];
        out[reversed[c + 1]] = a - 2.0f * d[c + 1];
        out[reversed[c + 2]] = b + 2.0f * d[c + 3];
        out[reversed[c + 3]] = b - 2.0f * d[c + 3];
    }
}
