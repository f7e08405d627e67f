// PX_ValueTextTable: the value texts of an integer or list parameter, one 32-byte text per whole
// value from the parameter's minimum, as the knob's "Menu" list, the rotary switch and the slider
// show them. The table is rebuilt at every binding (never left over from an earlier parameter),
// keeps at most kMaxTexts texts (a wider range keeps the first ones, logged) and answers an empty
// text for an index outside it. editor thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class PX_View_Interface;
struct ParameterInfo;

class PX_ValueTextTable {
public:
    static constexpr int32_t kTextSize = 32;
    static constexpr int32_t kMaxTexts = 256;

    // The texts of the whole values minimum, minimum + 1, ... maximum of the parameter, from the
    // bridge's getParameterText; the owner's name goes into the log line of a cut table.
    void rebuild(PX_View_Interface* provider, const ParameterInfo& info, float minimum, float maximum,
                 const char* owner);
    void clear() { texts.clear(); }
    bool empty() const { return texts.empty(); }
    int32_t size() const { return static_cast<int32_t>(texts.size()); }
    // Text i; "" outside the table.
    const char* text(int32_t i) const;
    // The entry of a value: (int)(value - minimum), truncated or (with round) rounded half up;
    // "" for a value outside the table or not a number.
    const char* textOf(float value, float minimum, bool round) const;

private:
    std::vector<std::array<char, kTextSize>> texts;
};
