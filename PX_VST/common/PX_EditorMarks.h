// PX_EditorMarks: how a host adapter hands what an open editor must show from the threads that
// change it (the host's audio thread above all, where automation arrives, and the core's timer and
// group deliveries) to the editor's own thread, without a lock, an allocation or a call into
// editor code on the changing thread. A set of internal parameter numbers and a "preset changed"
// mark, written from any thread and taken whole by one reader: the editor's tick (VST 3 and AAX)
// or idle (VST 2.4) on the host's GUI thread, which then shows each marked parameter through the
// controls' normal update (showValue: the bridge's extern_setParameter with the core's current
// value). The marks belong to the adapter, which outlives every editor it opens, so the changing
// threads never touch an object the GUI thread frees.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class PX_View_Interface;

class PX_EditorMarks {
public:
    // Room for `count` internal parameters, all clear (set up before the audio thread runs).
    void resize(int32_t count);
    // Marks internal parameter `index`; an index outside the set is ignored. any thread,
    // realtime-safe.
    void markParameter(int32_t index);
    // Marks a change of the whole state (a preset or program). any thread, realtime-safe.
    void markPresetChanged() { presetChanged.store(true, std::memory_order_release); }
    // Calls `deliver(index)` for every marked parameter, lowest first, and clears it; answers
    // whether the preset-changed mark was set (and clears it). The reader's thread.
    template <class Deliver>
    bool take(Deliver&& deliver) {
        for (int32_t w = 0; w < words; ++w) {
            if (marks[w].load(std::memory_order_relaxed) == 0) continue;
            uint64_t bits = marks[w].exchange(0, std::memory_order_acq_rel);
            while (bits) {
                const int32_t bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                deliver(w * 64 + bit);
            }
        }
        return presetChanged.exchange(false, std::memory_order_acq_rel);
    }
    // Clears every mark unseen (an editor that opens reads every value anew). The reader's thread.
    void clear() {
        take([](int32_t) {});
    }

    // The controls' normal update for one parameter: the bridge's current value of internal
    // parameter `index` (a complex parameter's data) through extern_setParameter, so every control
    // connected to it shows it. editor thread.
    static void showValue(PX_View_Interface& bridge, int32_t index);

private:
    std::unique_ptr<std::atomic<uint64_t>[]> marks;
    int32_t words = 0;
    std::atomic<bool> presetChanged{false};
};
