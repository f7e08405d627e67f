/*
 * Fills a tracked allocation of 2^bits entries by counting in reversed binary, so no index is
 * reversed on its own.
 */
#include "PlexarFrame/dsp/PX_BitReversalTable.h"

#include "PlexarFrame/runtime/PX_STD.h"

PX_BitReversalTable::PX_BitReversalTable(int32_t bits) : length(int32_t{1} << bits) {
    table = static_cast<int32_t*>(PX_MALLOC(sizeof(int32_t) * static_cast<std::size_t>(length)));
    // A reversed binary counter: adding one at the top bit carries downwards.
    const int32_t top = length >> 1;
    int32_t reversed = 0;
    table[0] = 0;
    for (int32_t i = 1; i < length; ++i) {
        int32_t bit = top;
        reversed ^= bit;
        // The carry clears each set bit and moves down one place. With bits 3, entry 4 (100) is
        // followed by 2 (010) and then 6 (110).
        while (bit && !(reversed & bit)) {
            bit >>= 1;
            reversed ^= bit;
        }
        table[i] = reversed;
    }
}

PX_BitReversalTable::~PX_BitReversalTable() {
    PX_FREE(table);
}
