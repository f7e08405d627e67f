// Relaxed atomic access to a plain word that two threads share: a parameter's cell, which the
// parameter manager stores with std::atomic_ref from any thread while its module reads it on the
// audio thread, and words like it. Each such word stands alone (no order with other words is
// needed), and the access compiles to the plain load or store instruction.
#pragma once

#include <atomic>

namespace PX_Relaxed {

template <typename T>
T load(const T& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

template <typename T>
void store(T& word, T value) {
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

} // namespace PX_Relaxed
