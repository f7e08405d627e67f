// Small helpers the graph editors share: menu item values and marks, float property descriptors, whole
// numbers of floats that come from parameters, skins and hosts (NaN and values beyond the int range held),
// text equality. Header only; any thread.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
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

// A float property of the control's member, appended to the descriptor list (never beyond room);
// answers the new count.
struct FloatProperty {
    const char* name;
    float* member;
    float minValue, maxValue, defaultValue, step;
};
inline int32_t appendFloatProperty(PX_PropertyDescriptor* list, int32_t count, int32_t room,
                                   const FloatProperty& row) {
    PX_PropertyDescriptor d;
    d.type = PX_PropertyDescriptor::kFloat;
    std::strncpy(d.name, row.name, sizeof d.name - 1);
    d.member = row.member;
    d.minValue = row.minValue;
    d.maxValue = row.maxValue;
    d.defaultValue = row.defaultValue;
    d.step = row.step;
    return PX_PropertyDescriptor::append(list, count, room, d);
}

// Both texts exist and are equal.
inline bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace PX_EditorHelpers
