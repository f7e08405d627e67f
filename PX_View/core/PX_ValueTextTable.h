// PX_ValueTextTable: the value texts of an integer or list parameter, one per whole value from the
// minimum to the maximum, each at most 31 bytes, as the knob's "Menu" list, the rotary switch, the
// slider and the value and info displays list and draw them. The table is rebuilt at every binding
// (never left over from an earlier parameter). At most kMaxTexts texts are kept (a wider range is
// logged); the text of a value beyond them is asked of the parameter provider when it is needed.
// A text may carry a suffix (" mode" on every value, " mode (native)" on the last): the value's
// text is then cut at a whole UTF-8 character so that the suffix still fits.
// The table refers to the parameter's record and the bridge, which outlive every control.
// editor thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ParameterInfo;
class PX_View_Interface;

class PX_ValueTextTable {
public:
    static constexpr int32_t kMaxTexts = 256;
    static constexpr int32_t kTextSize = 32;

    // Fills the table for the parameter: trunc(maximum - minimum) + 1 values, the first value
    // trunc(minimum); the texts of at most kMaxTexts are kept. None clears it.
    void build(PX_View_Interface* provider, const ParameterInfo* info, const char* suffix = "",
               const char* lastSuffix = "");
    // The texts of the whole values minimum, minimum + 1, ... maximum (floor(maximum - minimum) + 1
    // values) of the parameter, a range of the control's own; the owner's name goes into the log
    // line of a cut table.
    void rebuild(PX_View_Interface* provider, const ParameterInfo& info, float minimum, float maximum,
                 const char* owner);
    void clear();
    bool empty() const { return count == 0; }
    // Values of the parameter (not only those kept).
    int32_t size() const { return count; }
    int32_t firstValue() const { return first; }
    // The text of value index k (k = value - first value); false, the text empty, outside 0 to
    // size() - 1. A kept text is answered as it stands; another one asked of the provider.
    bool text(int32_t k, char (&out)[kTextSize]) const;
    // The kept text of index k, or none beyond the kept ones (ask text() then).
    const char* kept(int32_t k) const;
    // How many texts are kept (at most kMaxTexts); the kept text i, "" outside them.
    int32_t keptCount() const { return static_cast<int32_t>(texts.size()); }
    const char* text(int32_t i) const;
    // The kept text of a value: index (value - minimum), truncated or (with round) rounded half
    // up; "" for a value outside the kept texts or not a number.
    const char* textOf(float value, float minimum, bool round) const;

private:
    void compose(int32_t k, char (&out)[kTextSize]) const;
    void fill(PX_View_Interface* provider, const ParameterInfo* info, double low, double span,
              const char* owner);

    PX_View_Interface* provider = nullptr;
    const ParameterInfo* info = nullptr;
    std::string suffix, lastSuffix;
    int32_t count = 0;
    int32_t first = 0;
    double base = 0.0; // the value of index 0
    struct Text {
        char text[kTextSize];
    };
    std::vector<Text> texts;
};
