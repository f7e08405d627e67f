/*
 * Packs one run of cosines per level, 3 to bits - 1, into a single tracked allocation. Level L
 * holds 2^(L-1) values cos(i·pi/2^L), from 0 up to just below a quarter turn.
 */
#include "PlexarFrame/dsp/PX_CosineTable.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>

PX_CosineTable::PX_CosineTable(int32_t bits) : length((int32_t{1} << (bits - 1)) - 4) {
    table = static_cast<float*>(PX_MALLOC(sizeof(float) * static_cast<std::size_t>(length)));
    // pi as the single-precision value of 4 atan(1); the angles and cosines in double precision.
    const double pi = static_cast<double>(static_cast<float>(4.0 * std::atan(1.0)));
    for (int32_t level = 3; level < bits; ++level) {
        const int32_t count = int32_t{1} << (level - 1);
        // Runs lie back to back: level 3 at offset 0 (4 values), level 4 at offset 4 (8 values),
        // level 5 at offset 12. The total is therefore 2^(bits-1) - 4, which for bits 5 is 12.
        float* values = table + (count - 4);
        const double step = pi / static_cast<double>(int32_t{1} << level);
        for (int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(std::cos(i * step));
    }
}

PX_CosineTable::~PX_CosineTable() {
    PX_FREE(table);
}
