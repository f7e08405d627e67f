#include "PlexarFrame/runtime/PX_TravelCurve.h"

#include <cmath>

namespace {

double curve(double x, double s) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double denominator = s * x + (1.0 - s) * (1.0 - x);
    return denominator > 0.0 ? s * x / denominator : x;
}

// Applies the curve of s to the travel, or to the distance from the centre on each half. The
// straight curve is not computed: its quotient and the halves' sums may miss x by a rounding.
double shaped(double x, double s, bool perHalf) {
    if (s == 0.5) return x <= 0.0 ? 0.0 : x >= 1.0 ? 1.0 : x;
    if (!perHalf) return curve(x, s);
    if (x >= 0.5) return 0.5 + 0.5 * curve(2.0 * x - 1.0, s);
    return 0.5 - 0.5 * curve(1.0 - 2.0 * x, s);
}

} // namespace

double PX_TravelCurve::apply(double travel, float shape) {
    return shaped(travel, std::fabs(shape), shape < 0.0f);
}

double PX_TravelCurve::invert(double normalized, float shape) {
    return shaped(normalized, 1.0 - std::fabs(shape), shape < 0.0f);
}
