/*
 * Adds each EQ band's outline to the y of a row of points, one band per call on top of what
 * earlier calls left. The public shapes turn frequency, amount and Q into a centre index and
 * widths, and write through addAt, which reports and skips any index outside 0..count-1. index and
 * whole hold figures before integer conversion, so an index can reach count and is then dropped by
 * addAt. The low and high pass share pass, the high one writing mirrored indices; the two shelves
 * share shelf and shelfRun the same way.
 */
#include "PX_View/editors/PX_EQBandShapes.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThird = 0.3333333f;
// The filter layouts' pass band lies 24 dB (48 pixels) above the bottom baseline.
constexpr float kPassBand = 48.0f;

bool finite(float a, float b, float c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// trunc(value) held within 0..count; the value is held first, so no huge or infinite figure
// reaches the integer conversion.
int32_t index(double value, int32_t count) {
    // Example: index(130.7, 101) gives 101, one past the last point, which addAt later rejects;
    // index(-3, 101) gives 0.
    return static_cast<int32_t>(std::trunc(std::clamp(value, 0.0, static_cast<double>(count))));
}

// trunc of a finite figure that may be huge, saturated to what an index can be.
double whole(double value) {
    return std::trunc(std::clamp(value, -1.0e9, 1.0e9));
}

// Adds dy to one point's y; an index outside 0..count-1 is reported and skipped, so a shape
// reaching past either end is cut off there.
void addAt(PX_EQPoint* points, int32_t count, int32_t i, float dy) {
    if (i < 0 || i >= count) {
        PX_STD::print("SETPOINT OUT OF BOUNDS");
        return;
    }
    points[i].y += dy;
}

// The low pass, also the mirror image for the high pass: `mirror` writes point mirror - i where
// the low pass writes point i.
void pass(PX_EQPoint* points, int32_t count, int32_t c, float amount, float q, const PX_EQShapeScale& scale,
          int32_t mirror) {
    // Four zones: points before lo get the full offset g, lo..c-1 a cubic from g to h, c..hi-1 a
    // cubic from h to 0, and points from hi on nothing. Example, reference scale, c 50, Q 0: reach
    // 30, narrow 0, so lo 20 and hi 80; amount 0 gives g -48 and h -42.
    const double reach = scale.sized ? whole(0.3 * count) : 30.0;
    const double narrow = whole(0.26 * static_cast<double>(q));
    const int32_t lo = index(c + narrow - reach, count);
    const int32_t hi = index(c - narrow + reach, count);
    const float u = q * 0.01f;
    const float g = -(amount + kPassBand);
    // Q pulls the corner value below g + 6 by 24 u²; at Q 100 (u 1) h is g - 18.
    const float h = g + 6.0f - 24.0f * u * u;
    const float sy = scale.sized ? scale.sy : 1.0f;
    auto at = [&](int32_t i, float dy) { addAt(points, count, mirror >= 0 ? mirror - i : i, dy * sy); };
    for (int32_t i = 0; i < lo; ++i) at(i, g);
    // At t 0 the cubic gives g; at t 1, g + c3 - c2 = g - d = h. A ramp of fewer than two points
    // is skipped, and those points keep only what earlier bands left.
    if (c - lo > 1) {
        const float d = g - h;
        const float c3 = 2.0f * d - g / 2.0f;
        const float c2 = 3.0f * d - g / 2.0f;
        for (int32_t i = lo; i < c; ++i) {
            const float t = static_cast<float>(i - lo) / static_cast<float>(c - lo);
            at(i, g + (c3 * t - c2) * t * t);
        }
    }
    // At t 0 this gives h; at t 1, h + e3 - e2 + e1 = 0, so the curve meets the untouched points
    // from hi on.
    if (hi - c > 1) {
        const float e1 = -g / 2.0f;
        const float e3 = h - g / 2.0f;
        const float e2 = 2.0f * h - g;
        for (int32_t i = c; i < hi; ++i) {
            const float t = static_cast<float>(i - c) / static_cast<float>(hi - c);
            at(i, h + ((e3 * t - e2) * t + e1) * t);
        }
    }
}

// The shelf's transition length and its flat part's offset from the frequency.
struct Shelf {
    double edge;
    int32_t length;
};

Shelf shelf(int32_t count, float q, const PX_EQShapeScale& scale) {
    const float u = q * 0.01f;
    // k falls from 1 at Q 0 to 1/6 at Q 100, narrowing the shelf. Reference, Q 0: edge 15, length
    // 85; Q 100: edge 2.5, length trunc(18.33) = 18. length is at least 5, so shelfRun's step
    // never divides by zero.
    const float k = 1.0f / (1.0f + 5.0f * u * u);
    if (scale.sized)
        return {0.15 * count * k,
                static_cast<int32_t>(std::trunc(std::clamp(0.8 * count * k + 5.0, 0.0, 1.0e9)))};
    return {15.0f * k, static_cast<int32_t>(std::trunc(80.0f * k + 5.0f))};
}

// The shelf from its flat part of `flat` points: the full amount, then the transition.
template <typename At>
void shelfRun(int32_t count, int32_t flat, int32_t length, float amount, At at) {
    for (int32_t j = 0; j < flat; ++j) at(j, -amount);
    // The sum is taken in 64 bits so a length near 1e9 cannot overflow; the transition stops at
    // the last point.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{flat} + length, count));
    // t runs from 1 down by 1/length: the bell argument goes from pi/2 (bell 1, the full amount)
    // toward -pi/2 (bell 0), so the shelf eases off; when the end is capped at count, t stops
    // short of 0.
    float t = 1.0f;
    const float step = 1.0f / static_cast<float>(length);
    for (int32_t j = flat; j < end; ++j, t -= step)
        at(j, -amount * PX_EQBandShapes::bell(kPi * t * (t + 2.0f) * kThird - kHalfPi));
}

} // namespace

namespace PX_EQBandShapes {

// Gives about 0 at a = -pi/2, 1/2 at 0 and 1 at pi/2.
float bell(float a) {
    const float a2 = a * a;
    const float s = a * (1.0f - 0.16666667f * a2 + 0.008333334f * a2 * a2 - 0.0001984127f * a2 * a2 * a2 +
                         0.0000027557319f * a2 * a2 * a2 * a2);
    return (1.0f + s) / 2.0f;
}

void addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
             const PX_EQShapeScale& scale) {
    // The half width w is 50/k points (count/2/k when sized) and t steps by 0.02k, so in the
    // reference t covers its 1..0 span over w points. A Q at or below about -16.7 makes k
    // non-positive and adds nothing.
    const float k = 1.0f + 0.06f * q;
    if (!points || count <= 0 || !finite(frequency, amount, q) || !(k > 0.0f)) return;
    const int32_t c = index(frequency, count);
    const int32_t w = index((scale.sized ? count * 0.5 : 50.0) / k, count);
    const float step = scale.sized ? 0.02f * k / scale.sx : 0.02f * k;
    if (!std::isfinite(step)) return;
    const float a = scale.sized ? amount * scale.sy : amount;
    const auto dip = [&](int32_t i, float t) { addAt(points, count, i, -a * bell(kPi * t * t - kHalfPi)); };
    // Right half: from the centre outward t falls from 1, so the dip is full at c and fades.
    // Reference, Q 0: w 50, and point c+49 has t 0.02.
    float t = 1.0f;
    for (int32_t i = c; i < std::min(c + w, count); ++i, t -= step) dip(i, t);
    // The left half rises from t 0 at c - w toward the centre; when c < w the points left of 0 are
    // skipped and t starts as if they had been walked. Example: c 10, w 50 gives t 0.8 at point 0.
    t = static_cast<float>(std::max(w - c, 0)) * step;
    for (int32_t i = std::max(c - w, 0); i < c; ++i, t += step) dip(i, t);
}

void addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale) {
    if (!points || count <= 0 || !finite(frequency, amount, q)) return;
    const Shelf form = shelf(count, q, scale);
    // The flat part runs from point 0 up to frequency - 5 - edge. Reference, F 50, Q 0: s = 30, so
    // points 0..29 get -amount and the transition covers 30 onward, cut at point 100.
    const int32_t s = index(whole(frequency - 5.0 - form.edge), count);
    const float a = scale.sized ? amount * scale.sy : amount;
    shelfRun(count, s, form.length, a, [&](int32_t i, float dy) { addAt(points, count, i, dy); });
}

void addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                  const PX_EQShapeScale& scale) {
    if (!points || count <= 0 || !finite(frequency, amount, q)) return;
    const Shelf form = shelf(count, q, scale);
    const double right = scale.sized ? count : 100.0;
    // Counted from the right end: reference, F 50, Q 0: d = 100 - 70 = 30, and j 0..29 land on
    // points 100..71 through count - 1 - j.
    const int32_t d = index(right - whole(frequency + 5.0 + form.edge), count);
    const float a = scale.sized ? amount * scale.sy : amount;
    shelfRun(count, d, form.length, a, [&](int32_t j, float dy) { addAt(points, count, count - 1 - j, dy); });
}

void addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                const PX_EQShapeScale& scale) {
    if (!points || count <= 0 || !finite(frequency, amount, q)) return;
    pass(points, count, index(frequency, count), amount, q, scale, -1);
}

void addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale) {
    if (!points || count <= 0 || !finite(frequency, amount, q)) return;
    // The four-band corner is 100 - trunc(F); the sized one trunc(n - F), one point further left.
    const int32_t c = scale.sized ? index(static_cast<double>(count) - frequency, count)
                                  : index(100.0 - static_cast<double>(index(frequency, count)), count);
    // Reference, F 30: c is 70 in mirrored steps, which pass writes at point 100 - 70 = 30.
    pass(points, count, c, amount, q, scale, count - 1);
}

void addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale) {
    if (!points || count <= 0 || !finite(frequency, amount, q)) return;
    const int32_t c = index(frequency, count);
    const double reach = scale.sized ? whole(0.3 * count) : 30.0;
    // Same window as the passes, narrow from 0.24 Q; there is no flat part and nothing outside
    // lo..hi.
    const double narrow = whole(0.24 * static_cast<double>(q));
    const int32_t lo = index(c + narrow - reach, count);
    const int32_t hi = index(c - narrow + reach, count);
    const float u = q * 0.01f;
    // p is the offset at c; the left side rises by 3t² - 2t³ from 0 to p and the right falls by 1
    // - 3t² + 2t³, so both meet p at c and 0 at lo and hi.
    const float p = (-(amount + kPassBand) - 24.0f * u * u) * (scale.sized ? scale.sy : 1.0f);
    if (c - lo > 1)
        for (int32_t i = lo; i < c; ++i) {
            const float t = static_cast<float>(i - lo) / static_cast<float>(c - lo);
            addAt(points, count, i, p * (3.0f * t * t - 2.0f * t * t * t));
        }
    if (hi - c > 1)
        for (int32_t i = c; i < hi; ++i) {
            const float t = static_cast<float>(i - c) / static_cast<float>(hi - c);
            addAt(points, count, i, p * (1.0f - 3.0f * t * t + 2.0f * t * t * t));
        }
}

void add(PX_EQShape shape, PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
         const PX_EQShapeScale& scale) {
    // A shape value outside the six enumerators matches no case and adds nothing.
    switch (shape) {
    case PX_EQShape::kPeak:
        return addPeak(points, count, frequency, amount, q, scale);
    case PX_EQShape::kLowShelf:
        return addLowShelf(points, count, frequency, amount, q, scale);
    case PX_EQShape::kHighShelf:
        return addHighShelf(points, count, frequency, amount, q, scale);
    case PX_EQShape::kLowPass:
        return addLowPass(points, count, frequency, amount, q, scale);
    case PX_EQShape::kHighPass:
        return addHighPass(points, count, frequency, amount, q, scale);
    case PX_EQShape::kBandPass:
        return addBandPass(points, count, frequency, amount, q, scale);
    }
}

} // namespace PX_EQBandShapes
