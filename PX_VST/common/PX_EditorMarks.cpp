/*
 * Stores parameter marks as bits in an array of 64-bit atomic words, set with fetch_or from any
 * thread and drained by take on the reader's thread.
 */
#include "PX_VST/common/PX_EditorMarks.h"

#include "PX_VST/common/PX_View_Interface.h"

#include <cstddef>

void PX_EditorMarks::resize(int32_t count) {
    // Rounds up: 65 parameters take two words, while 0 or fewer take none and leave the array
    // null, so every later mark is ignored.
    words = count > 0 ? (count + 63) / 64 : 0;
    marks.reset(words ? new std::atomic<uint64_t>[static_cast<std::size_t>(words)] : nullptr);
    for (int32_t w = 0; w < words; ++w) marks[w].store(0);
}

void PX_EditorMarks::markParameter(int32_t index) {
    if (index < 0 || index >= words * 64) return;
    // Index 70, for example, sets bit 6 of word 1.
    marks[index / 64].fetch_or(uint64_t{1} << (index % 64), std::memory_order_acq_rel);
}

void PX_EditorMarks::showValue(PX_View_Interface& bridge, int32_t index) {
    // A null address means the bridge has no value for the index, and nothing is shown.
    if (const float* value = bridge.getParameterValueAddress(index))
        bridge.extern_setParameter(index, value, false);
}
