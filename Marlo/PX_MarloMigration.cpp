#include "Marlo/PX_MarloMigration.h"

#include <algorithm>
#include <cmath>

namespace PX_MarloMigration {

namespace {
float withinRange(float rate) {
    if (std::isnan(rate)) return kMinHeadModRate;
    return std::clamp(rate, kMinHeadModRate, kMaxHeadModRate);
}
} // namespace

float headModRateFrom1900(float value) {
    const float x = value * 0.1f;
    const float denominator = x - 9.0f * (x - 1.0f); // 9 − 8 x
    // At and beyond the pole the curve has already passed the top of the range.
    if (!(denominator > 0.0f)) return std::isnan(value) ? kMinHeadModRate : kMaxHeadModRate;
    return withinRange(10.0f * x / denominator);
}

float headModRateFrom3739(float value) {
    return withinRange(value * 4.0f);
}

} // namespace PX_MarloMigration
