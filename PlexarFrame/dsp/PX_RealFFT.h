// PX_RealFFT: real-valued fast Fourier transform of N = 2^bits points with precomputed tables.
// Spectrum layout (output of forward, input of inverse): element k, k = 0 .. N/2, is the real part
// of bin k; element N/2 + k, k = 1 .. N/2 - 1, the imaginary part of bin k, where bin k is the sum
// over n of x(n) e^(+2 pi i k n / N) (the imaginary parts have the sign opposite to the usual
// forward transform). inverse(forward(x)) = N x: callers that need the signal divide by N.
// Owned by the core (its analysis transforms). Immutable apart from the work buffer, which every
// transform of more than 4 points overwrites: one transform at a time per object. No allocation
// after construction, so the transforms are realtime-safe.
#pragma once

#include <cstdint>

class PX_BitReversalTable;
class PX_CosineTable;

class PX_RealFFT {
public:
    // bits = log2(length). A length that is not a power of two is logged and the largest power of
    // two below it is used, so arrays of `length` floats are never overrun; a length below 1 is
    // taken as 1.
    explicit PX_RealFFT(int32_t length);
    ~PX_RealFFT();
    PX_RealFFT(const PX_RealFFT&) = delete;
    PX_RealFFT& operator=(const PX_RealFFT&) = delete;

    // N real samples of `in` to the spectrum layout in `out`; both hold N floats and differ.
    // any thread, realtime-safe (one transform at a time per object).
    void forward(float* out, const float* in);
    // The spectrum layout of `in` back to N real samples in `out`, scaled by N; both hold N floats
    // and differ. any thread, realtime-safe (one transform at a time per object).
    void inverse(const float* in, float* out);

    uint32_t getLength() const { return length; }
    int32_t getBits() const { return bits; }

    static constexpr float kSqrt2Half = 0.70710677f;

private:
    void forwardPasses12(float* d, const float* in) const;
    static void forwardPass3(float* s, const float* d, uint32_t n);
    void forwardPass(float* d, const float* s, int32_t level) const;
    void inversePass(float* s, const float* d, int32_t level) const;
    static void inversePass3(float* d, const float* s, uint32_t n);
    void inversePasses12(float* out, const float* d) const;

    PX_BitReversalTable* bitReversal = nullptr;
    PX_CosineTable* cosines = nullptr; // only when bits > 3
    float sqrt2Half = kSqrt2Half;
    uint32_t length = 1;
    int32_t bits = 0;
    float* work = nullptr; // N floats, only when bits > 2
};
