// Small helpers the graph editors share: menu item values and marks, whole numbers of floats that
// come from parameters, skins and hosts (NaN and values beyond the int range held), text equality.
// Header only; any thread.
#pragma once

#include "PX_View/core/PX_ViewDefs.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace PX_EditorHelpers {

// A menu item's value: the item number in the high 16 bits, the command kind in the low 16.
inline int32_t menuValue(int32_t item, int32_t kind) {
    return static_cast<int32_t>(static_cast<uint32_t>(item) * 65536u + static_cast<uint32_t>(kind));
}

// The flags of a checkable item, checked when marked.
inline uint32_t checkable(bool marked) {
    return marked ? PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked : PX_MenuFlag::kCheckable;
}

inline int32_t heldToInt(double v) {
    if (!std::isfinite(v)) return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<int32_t>(v);
}

// The fraction dropped.
inline int32_t truncated(float x) {
    return heldToInt(std::trunc(static_cast<double>(x)));
}

// floor(x + 0.5).
inline int32_t nearest(float x) {
    return heldToInt(std::floor(static_cast<double>(x) + 0.5));
}

// Both texts exist and are equal.
inline bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace PX_EditorHelpers
