#include "PlexarFrame/runtime/PX_math.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double c(int k, double x) {
    return std::cos(kTwoPi * k * x);
}

// Distance in the value's own units within which smart rounding snaps onto a grid point.
constexpr float kSnap = 0.0051f;

// Exponent field of a float, as the bits of the float.
constexpr uint32_t kExponentBits = 0x7F800000u;

} // namespace

//--- windows ------------------------------------------------------------------------------

double PX_math::window_hann(double x) {
    return 0.5 * (1.0 - c(1, x));
}

double PX_math::window_hamming(double x) {
    return 0.54 - 0.46 * c(1, x);
}

double PX_math::window_blackman(double x) {
    return 0.42 - 0.5 * c(1, x) + 0.08 * c(2, x);
}

double PX_math::window_nuttall(double x) {
    return 0.355768 - 0.487396 * c(1, x) + 0.144232 * c(2, x) - 0.012604 * c(3, x);
}

double PX_math::window_blackmann_nuttall(double x) {
    return 0.3635819 - 0.4891775 * c(1, x) + 0.1365995 * c(2, x) - 0.0106411 * c(3, x);
}

double PX_math::window_blackmann_harris(double x) {
    return 0.35875 - 0.48829 * c(1, x) + 0.14128 * c(2, x) - 0.01168 * c(3, x);
}

double PX_math::window_flatTop(double x) {
    // The gain that makes the centre exactly 1; created once, on first use.
    static const double gain =
        1.0 / (1.0 - 1.93 * std::cos(std::numbers::pi) + 1.29 * std::cos(2.0 * std::numbers::pi) -
               0.388 * std::cos(3.0 * std::numbers::pi) + 0.028 * std::cos(4.0 * std::numbers::pi));
    return (1.0 - 1.93 * c(1, x) + 1.29 * c(2, x) - 0.388 * c(3, x) + 0.028 * c(4, x)) * gain;
}

bool PX_math::checkWindow(WindowFunction window) {
    if (!window) window = &window_hann;
    constexpr int kPoints = 201;
    float w[kPoints];
    for (int i = 0; i < kPoints; ++i) w[i] = static_cast<float>(window(i * 0.005));

    if (!(std::fabs(static_cast<double>(w[100]) - 1.0) < 1e-7)) {
        PX_STD::print("Window center not 1, but %.10f instead", w[100]);
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        if (!(std::fabs(static_cast<double>(w[i]) - static_cast<double>(w[200 - i])) < 1e-7)) {
            PX_STD::print("Window not symmetric - pos %d is %.7f vs %.7f", i, w[i], w[200 - i]);
            return false;
        }
    }
    return true;
}

bool PX_math::checkWindows() {
    struct Entry {
        WindowFunction window;
        const char* alert;
    };
    static constexpr Entry kWindows[] = {
        {&window_hann, "ALERT: PX_math::window_hann window broken"},
        {&window_hamming, "ALERT: PX_math::window_hamming window broken"},
        {&window_blackman, "ALERT: PX_math::window_blackman window broken"},
        {&window_nuttall, "ALERT: PX_math::window_nuttall window broken"},
        {&window_blackmann_nuttall, "ALERT: PX_math::window_blackmann_nuttall window broken"},
        {&window_blackmann_harris, "ALERT: PX_math::window_blackmann_harris window broken"},
        {&window_flatTop, "ALERT: PX_math::window_flatTop window broken"},
    };
    for (const Entry& entry : kWindows) {
        if (!checkWindow(entry.window)) {
            PX_STD::print("%s", entry.alert);
            return false;
        }
    }
    return true;
}

bool PX_math::windowsChecked() {
    static const bool passed = checkWindows();
    return passed;
}

//--- flushing -----------------------------------------------------------------------------

void PX_math::flushDenormals(float* samples, const int& count) {
    if (!samples) return;
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &samples[i], sizeof bits);
        const uint32_t exponent = bits & kExponentBits;
        if (exponent == 0 || exponent == kExponentBits) samples[i] = 0.0f;
    }
}

void PX_math::flushDenormals4(vf* vectors, int count) {
    if (!vectors) return;
    // The exponent-only value of a lane is +0 for zeros and denormals and +infinity for
    // infinities and NaN; both compare false against the open interval, so the lane clears.
    // The comparison holds with denormals-are-zero set: the exponent-only value is never one.
    const vf infinity = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(kExponentBits)));
    for (int i = 0; i < count; ++i) {
        const vf v = _mm_load_ps(reinterpret_cast<const float*>(&vectors[i]));
        const vf exponent = _mm_and_ps(v, infinity);
        const vf keep = _mm_and_ps(_mm_cmpgt_ps(exponent, vf_zero), _mm_cmplt_ps(exponent, infinity));
        _mm_store_ps(reinterpret_cast<float*>(&vectors[i]), _mm_and_ps(v, keep));
    }
}

void PX_math::logValue(const char* format, double value) {
    PX_STD::print(format ? format : "", value);
}

//--- rounding -----------------------------------------------------------------------------

float PX_math::smart_round(float value, float step, int n) {
    const float grid = static_cast<float>(n);
    const float lo = std::floor((value - kSnap) * step * grid);
    const float mid = std::floor(value * step * grid);
    const float hi = std::floor((value + kSnap) * step * grid);
    if (mid > lo) return mid / grid;
    if (hi > mid) return hi / grid;
    return value * step;
}

float PX_math::smart_round(float value, float step) {
    // "Unchanged" means the scaled value that comes back when nothing snaps; comparing with the
    // unscaled value would stop at the thirds for every step other than 1.
    const float kept = value * step;
    const float thirds = smart_round(value, step, 3);
    if (thirds != kept) return thirds;
    const float sixths = smart_round(value, step, 6);
    if (sixths != kept) return sixths;
    return smart_round_pow2(value, step);
}

float PX_math::smart_round_pow2(float value, float step) {
    if (value == 0.0f) return 0.0f;
    const float p = value * step;
    if (p > 1.0f) return value;
    const float logP = fastLog2(p);
    if (logP == std::floor(logP)) return p;
    const float e = std::floor(logP);
    const float f = std::floor(fastLog2((value - kSnap) * step));
    const float g = std::floor(fastLog2((value + kSnap) * step));
    if (e > f) return std::ldexp(1.0f, static_cast<int>(e));
    if (g > e) return std::ldexp(1.0f, static_cast<int>(g));
    return p;
}

//--- notes --------------------------------------------------------------------------------

float PX_math::NoteToFrequency(float note) {
    float x = (note - 45.0f) / 12.0f;
    // Keeps the octave inside the float's exponent range (and a NaN note out of the integer
    // conversion); musical notes lie far inside.
    if (!(x > -126.0f)) x = -126.0f;
    if (x > 127.0f) x = 127.0f;
    const float n = std::floor(x);
    const float f = x - n;
    const float p = ((kPow2C3 * f + kPow2C2) * f + kPow2C1) * f + 1.0f;
    const uint32_t octave = static_cast<uint32_t>(static_cast<int>(n)) << 23;
    return std::bit_cast<float>(std::bit_cast<uint32_t>(p) + octave) * 110.0f;
}
