/*
 * Turns parameter values into display text. The base class picks a text by parameter kind in
 * formatGeneric; isNumber lets a subclass handle integer and float parameters and leaves every
 * other kind to that generic text. PX_UnitValueToStringObject drives all the unit formatters from
 * one UnitStyle apiece, choosing the thousands format, the integer format or one of three float
 * formats. The mix, balance, button and empty formatters write their own texts. findByName
 * searches the chain of formatters, and isPrecisionMode reads the shift key of the focus control's
 * last mouse-down to switch some formatters to finer texts.
 */
#include "PX_View/core/PX_ValueToStringObject.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// floor(v + 0.5): halves round upward.
int32_t roundHalfUp(float v) {
    // Example: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
    return static_cast<int32_t>(std::floor(v + 0.5f));
}

bool isFloatKind(uint32_t kind) {
    return kind == k_float || kind == k_floatNoStore;
}

// One number in a format with one float conversion. The framework's engine truncates a value
// written without decimals; a value shown to the user is rounded to the nearest whole number
// (999.99 Hz reads "1000Hz").
void printValue(char* out, int32_t capacity, const char* format, float v) {
    // The test looks only for "%.0f" in the format; a "%.1f" or "%.2f" format gets the unrounded
    // value and printf rounds it.
    PX_STD::Sprintf(out, capacity, format, std::strstr(format, "%.0f") ? std::round(v) : v);
}

} // namespace

PX_ValueToStringObject::PX_ValueToStringObject() : PX_ValueToStringObject("noSetATValueToStringObject") {}

PX_ValueToStringObject::PX_ValueToStringObject(const char* formatterName) {
    setName(formatterName);
}

void PX_ValueToStringObject::setName(const char* formatterName) {
    // A null name leaves an empty name, which findByName then matches only for an empty key.
    PX_STD::StrncpyWhole(name, formatterName ? formatterName : "", kNameSize);
}

PX_ValueToStringObject* PX_ValueToStringObject::findByName(const char* key) {
    if (!key) return nullptr;
    // Walks this node and its later siblings through next. A node that is not a formatter is
    // skipped together with its children, and the name compare stops at kNameSize bytes, the size
    // of the stored name.
    for (PX_Tree* node = this; node; node = node->next) {
        auto* formatter = dynamic_cast<PX_ValueToStringObject*>(node);
        if (!formatter) continue;
        if (std::strncmp(formatter->name, key, kNameSize) == 0) return formatter;
        // Children are searched before the later siblings, so a name repeated in a child wins over
        // the same name in a later sibling.
        if (auto* child = dynamic_cast<PX_ValueToStringObject*>(node->firstChild))
            if (PX_ValueToStringObject* found = child->findByName(key)) return found;
    }
    return nullptr;
}

bool PX_ValueToStringObject::isPrecisionMode(PX_ViewMan* viewMan) {
    PX_ViewControl* focus = viewMan ? viewMan->getFocusControl() : nullptr;
    // Without a view manager or a focus control the answer is false, so formatters keep their
    // normal texts.
    return focus && (focus->getMouseDownModifiers() & PX_Modifier::kShift) != 0;
}

void PX_ValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                    char* out, int32_t capacity) {
    // The argument checks are made here and in isNumber, so formatGeneric can take its pointers as
    // given.
    if (!info || !value || !out || capacity < 1) return;
    formatGeneric(viewMan, info, *value, out, capacity);
}

bool PX_ValueToStringObject::isNumber(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                      char* out, int32_t capacity) {
    if (!info || !value || !out || capacity < 1) return false;
    // Integer and float parameters return true with out untouched; the caller writes it.
    if (info->getKind() == k_integer || isFloatKind(info->getKind())) return true;
    formatGeneric(viewMan, info, *value, out, capacity);
    return false;
}

void PX_UnitValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                        char* out, int32_t capacity) {
    if (!isNumber(viewMan, info, value, out, capacity)) return;
    const float v = *value;
    const uint32_t kind = info->getKind();
    // Integers compare their rounded value, floats the value itself; either is then written in
    // thousands from the unrounded value.
    const float compared = kind == k_integer ? static_cast<float>(roundHalfUp(v)) : v;
    // Example with Hertz: an integer 999.6 rounds to 1000 and is written as 0.9996 in "%.2fkHz",
    // giving "1.00kHz"; a float 1500 gives "1.50kHz". A style without thousandsFormat never takes
    // this branch.
    if (style.thousandsFormat && compared >= 1000.0f) {
        PX_STD::Sprintf(out, capacity, style.thousandsFormat, v * 0.001f);
    } else if (kind == k_integer) {
        PX_STD::Sprintf(out, capacity, style.integerFormat, roundHalfUp(v));
    } else {
        // Example with decibels (by magnitude, wide 99.9999, middle 10): -12.34 compares 12.34,
        // takes floatFormats[1] and reads "-12.3dB". Hertz compares the signed value, so every
        // negative float takes floatFormats[2].
        const float key = style.byMagnitude ? std::fabs(v) : v;
        printValue(out, capacity, style.floatFormats[key >= style.wide ? 0 : key >= style.middle ? 1 : 2], v);
    }
}

void PX_ValueToStringObject::formatGeneric(PX_ViewMan* viewMan, const ParameterInfo* info, float value,
                                           char* out, int32_t capacity) {
    out[0] = 0;
    const uint32_t kind = info->getKind();
    if (kind == k_integer) {
        // The cast cuts toward zero: 2.7 gives "2" and -2.7 gives "-2".
        PX_STD::Sprintf(out, capacity, "%d", static_cast<int32_t>(value));
    } else if (isFloatKind(kind)) {
        PX_STD::Sprintf(out, capacity, "%.2f", value);
    } else if (kind == k_paramRef) {
        const int32_t index = static_cast<int32_t>(value);
        if (index == -1) {
            PX_STD::Sprintf(out, capacity, "%s", "none");
            return;
        }
        PX_View_Interface* bridge = viewMan ? viewMan->getViewInterface() : nullptr;
        const ParameterInfo* target = bridge ? bridge->getParameterInfo(index, false) : nullptr;
        const PX_ModuleNameRow* module = target ? bridge->getParameterGroup(target->moduleID) : nullptr;
        // Without a bridge, a known parameter or its module the text stays empty, since out was
        // cleared on entry.
        if (!module) return;
        // A short name of 8 characters fills its field without a terminator.
        char moduleName[sizeof module->shortName + 1] = {};
        std::memcpy(moduleName, module->shortName, sizeof module->shortName);
        PX_STD::Sprintf(out, capacity, "%s: %s", moduleName, target->longName);
    } else {
        PX_STD::Sprintf(out, capacity, "%s", "unknown value");
    }
}

namespace {

// Each unit formatter keeps a reference to one of these styles, and they have static storage for
// the whole program. Fields in order: integer format, thousands format, byMagnitude, wide, middle,
// then the three float formats.
constexpr PX_UnitValueToStringObject::UnitStyle kRatio = {
    "%d:1", nullptr, false, 10.0f, 2.0f, {"%.0f : 1", "%.1f : 1", "%.2f : 1"}};
constexpr PX_UnitValueToStringObject::UnitStyle kHertz = {"%dHz", "%.2fkHz", false,
                                                          100.0f, 10.0f,     {"%.0fHz", "%.1fHz", "%.2fHz"}};
constexpr PX_UnitValueToStringObject::UnitStyle kMsec = {"%dms", "%.2fs", false,
                                                         100.0f, 1.0f,    {"%.0fms", "%.1fms", "%.2fms"}};
constexpr PX_UnitValueToStringObject::UnitStyle kPercent = {"%d%%", nullptr, false,
                                                            10.0f,  10.0f,   {"%.0f%%", "%.1f%%", "%.1f%%"}};
constexpr PX_UnitValueToStringObject::UnitStyle kDecibel = {
    "%ddB", nullptr, true, 99.9999f, 10.0f, {"%.0fdB", "%.1fdB", "%.2fdB"}};
constexpr PX_UnitValueToStringObject::UnitStyle kIps = {"%dips", nullptr, true,
                                                        50.0f,   10.0f,   {"%.0fips", "%.1fips", "%.2fips"}};

} // namespace

PX_RatioValueToStringObject::PX_RatioValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kRatio) {}

PX_HertzValueToStringObject::PX_HertzValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kHertz) {}

PX_MsecValueToStringObject::PX_MsecValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kMsec) {}

PX_PercentValueToStringObject::PX_PercentValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kPercent) {}

void PX_PercentValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                           char* out, int32_t capacity) {
    // Precision mode changes only float parameters; an integer percentage still goes through the
    // unit format, so 42.5 as an integer reads "43%".
    if (info && value && out && capacity >= 1 && isFloatKind(info->getKind()) && isPrecisionMode(viewMan))
        printValue(out, capacity, "%.2f%%", *value);
    else
        PX_UnitValueToStringObject::format(viewMan, info, value, out, capacity);
}

PX_DBValueToStringObject::PX_DBValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kDecibel) {}

PX_IpsValueToStringObject::PX_IpsValueToStringObject(const char* formatterName)
    : PX_UnitValueToStringObject(formatterName, kIps) {}

void PX_MixValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                       char* out, int32_t capacity) {
    if (!isNumber(viewMan, info, value, out, capacity)) return;
    const float v = *value;
    // Example: 30.003 lies within 0.005 of 30 and reads "70 : 30"; 30.3 reads "69.70 : 30.30", as
    // does any value while shift was held at the mouse-down.
    const int32_t c = roundHalfUp(v);
    if (!isPrecisionMode(viewMan) && std::fabs(v - static_cast<float>(c)) <= 0.005f)
        PX_STD::Sprintf(out, capacity, "%d : %d", 100 - c, c);
    else
        PX_STD::Sprintf(out, capacity, "%.2f : %.2f", 100.0f - v, v);
}

void PX_BalanceValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                           char* out, int32_t capacity) {
    if (!isNumber(viewMan, info, value, out, capacity)) return;
    const float v = *value;
    // Each side is twice its distance from the far end, capped at 100: 25 gives "100 : 50", 50
    // gives "100 : 100" and 75 gives "50 : 100".
    const float left = std::fmin((100.0f - v) * 2.0f, 100.0f);
    const float right = std::fmin(v * 2.0f, 100.0f);
    if (isPrecisionMode(viewMan))
        PX_STD::Sprintf(out, capacity, "%.1f : %.1f", left, right);
    else
        PX_STD::Sprintf(out, capacity, "%d : %d", roundHalfUp(left), roundHalfUp(right));
}

PX_BtnValueToStringObject::PX_BtnValueToStringObject(const char* formatterName, const char* offText,
                                                     const char* onText)
    : PX_ValueToStringObject(formatterName) {
    // Both texts are cut to kTextSize; a null text is stored as empty.
    PX_STD::StrncpyWhole(texts[0], offText ? offText : "", kTextSize);
    PX_STD::StrncpyWhole(texts[1], onText ? onText : "", kTextSize);
}

void PX_BtnValueToStringObject::format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value,
                                       char* out, int32_t capacity) {
    if (!info || !value || !out || capacity < 1) return;
    if (info->getKind() != k_integer) {
        formatGeneric(viewMan, info, *value, out, capacity);
        return;
    }
    // Example: 0.7 and -1 show the off text, and 1.2 shows the on text.
    PX_STD::Sprintf(out, capacity, "%s", texts[static_cast<int32_t>(*value) > 0 ? 1 : 0]);
}

void PX_EmptyValueToStringObject::format(PX_ViewMan*, const ParameterInfo*, const float*, char* out,
                                         int32_t capacity) {
    // Checks only out and capacity, since it reads neither the parameter nor the value.
    if (out && capacity >= 1) out[0] = 0;
}
