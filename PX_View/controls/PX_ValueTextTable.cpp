/*
 * Builds a table of fixed-size texts, one for each whole value from a minimum, by asking the
 * provider for each value's text, then looks entries up by index or by value.
 */
#include "PX_View/controls/PX_ValueTextTable.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>

void PX_ValueTextTable::rebuild(PX_View_Interface* provider, const ParameterInfo& info, float minimum,
                                float maximum, const char* owner) {
    texts.clear();
    // The count of whole values is floor(max - min) + 1, so 0..3.7 gives 4. A NaN or negative span
    // fails the check below and leaves the table empty.
    const double span = std::floor(static_cast<double>(maximum) - static_cast<double>(minimum)) + 1.0;
    if (!(span >= 1.0)) return;
    int32_t count = kMaxTexts;
    if (span > kMaxTexts)
        PX_STD::print("%s: %s has %.0f values, the first %d get texts", owner ? owner : "", info.longName,
                      span, kMaxTexts);
    else
        count = static_cast<int32_t>(span);
    texts.resize(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const float v = minimum + static_cast<float>(i);
        char* out = texts[static_cast<std::size_t>(i)].data();
        // Each entry starts empty, so it stays empty when there is no provider or the provider
        // writes nothing.
        out[0] = 0;
        if (provider) provider->getParameterText(info.ParamID, &v, out, kTextSize);
    }
}

const char* PX_ValueTextTable::text(int32_t i) const {
    return i >= 0 && i < size() ? texts[static_cast<std::size_t>(i)].data() : "";
}

const char* PX_ValueTextTable::textOf(float value, float minimum, bool round) const {
    const double offset = static_cast<double>(value) - static_cast<double>(minimum);
    // Rounding is half up, so an offset of 2.5 gives 3 and 2.4 gives 2. A NaN offset fails the
    // range check.
    const double index = round ? std::floor(offset + 0.5) : std::trunc(offset);
    if (!(index >= 0.0) || index >= size()) return "";
    return text(static_cast<int32_t>(index));
}
