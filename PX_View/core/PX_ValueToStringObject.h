// Value-to-string formatters: each turns a parameter value into the short text the editor shows
// (the status line while a control moves, displays, labels). A formatter is a named tree node; the
// control registry chains every registered formatter as siblings of the first and owns them all.
// A port takes its formatter from the skin's PARAMETER line ("valuestring") or, for a float
// parameter, "generic". The base class formats by parameter kind; each subclass formats one kind
// of quantity. Every format call is bounded by the capacity it is given: a longer text is cut
// (whole UTF-8 characters) and logged.
//
// The entry layout of named value lists (PX_NamedValue) is the foundation's (PX_Types.h).
// editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_Tree.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdint>

class PX_ViewMan;

class PX_ValueToStringObject : public PX_Tree {
public:
    static constexpr int32_t kNameSize = 32;

    // Named "noSetATValueToStringObject" until a name is given.
    PX_ValueToStringObject();
    explicit PX_ValueToStringObject(const char* formatterName);

    const char* getName() const override { return name; }
    void setName(const char* formatterName);
    // Exact match on the name in this node, then its children, then its later siblings.
    PX_ValueToStringObject* findByName(const char* key) override;
    // Every formatter accepts every parameter.
    virtual bool accepts(const ParameterInfo*) { return true; }
    // Writes the value's text into out (at most capacity - 1 characters and a terminator); nothing
    // without a parameter, a value or room. Integer (0), float (1, 2) and list (5) parameters each
    // have their branch; the base writes "unknown value" for the other kinds.
    virtual void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                        int32_t capacity);

protected:
    // True for an integer or float parameter with a value and room; otherwise writes the base
    // class's text (when it can) and answers false.
    bool isNumber(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                  int32_t capacity);
    // The base class's text: "%d" of the value cut toward zero, "%.2f", the list entry
    // "module: parameter" ("none" for -1), or "unknown value".
    void formatGeneric(PX_ViewMan* viewMan, const ParameterInfo* info, float value, char* out,
                       int32_t capacity);
    // The shift bit of the focus control's last mouse-down.
    static bool isPrecisionMode(PX_ViewMan* viewMan);

    char name[kNameSize] = {};
};

// A formatter of one unit: integers rounded (halves upward) with the integer format; values of
// 1000 and more in thousands when the unit has a larger one; floats with one of three precisions
// by size (or by magnitude); other kinds get the base class's text.
class PX_UnitValueToStringObject : public PX_ValueToStringObject {
public:
    struct UnitStyle {
        const char* integerFormat;
        const char* thousandsFormat; // of a thousandth of the value; none: the unit has no larger one
        bool byMagnitude;            // compare |v| (the sign is still written)
        float wide;                  // from here up floatFormats[0]
        float middle;                // from here up floatFormats[1], below floatFormats[2]
        const char* floatFormats[3];
    };
    PX_UnitValueToStringObject(const char* formatterName, const UnitStyle& style)
        : PX_ValueToStringObject(formatterName), style(style) {}
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;

private:
    const UnitStyle& style;
};

// "%d:1"; "%.0f : 1" from 10, "%.1f : 1" from 2, else "%.2f : 1".
class PX_RatioValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_RatioValueToStringObject(const char* formatterName);
};

// "%dHz"; "%.2fkHz" from 1000, "%.0fHz" from 100, "%.1fHz" from 10, else "%.2fHz".
class PX_HertzValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_HertzValueToStringObject(const char* formatterName);
};

// "%dms"; "%.2fs" from 1000, "%.0fms" from 100, "%.1fms" from 1, else "%.2fms".
class PX_MsecValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_MsecValueToStringObject(const char* formatterName);
};

// "%d%%"; floats "%.0f%%" from 10, else "%.1f%%", and "%.2f%%" in the precision mode.
class PX_PercentValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_PercentValueToStringObject(const char* formatterName);
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;
};

// "%ddB"; by magnitude "%.0fdB" from 99.9999, "%.1fdB" from 10, else "%.2fdB".
class PX_DBValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_DBValueToStringObject(const char* formatterName);
};

// round(v) and "ips"; by magnitude "%.0fips" from 50, "%.1fips" from 10, else "%.2fips".
class PX_IpsValueToStringObject : public PX_UnitValueToStringObject {
public:
    explicit PX_IpsValueToStringObject(const char* formatterName);
};

class PX_MixValueToStringObject : public PX_ValueToStringObject {
public:
    using PX_ValueToStringObject::PX_ValueToStringObject;
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;
};

class PX_BalanceValueToStringObject : public PX_ValueToStringObject {
public:
    using PX_ValueToStringObject::PX_ValueToStringObject;
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;
};

// Two texts: integer values (cut toward zero) of 0 and below show the first, above 0 the second.
class PX_BtnValueToStringObject : public PX_ValueToStringObject {
public:
    static constexpr int32_t kTextSize = 32;
    PX_BtnValueToStringObject(const char* formatterName, const char* offText, const char* onText);
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;

private:
    char texts[2][kTextSize] = {};
};

// Always the empty text.
class PX_EmptyValueToStringObject : public PX_ValueToStringObject {
public:
    using PX_ValueToStringObject::PX_ValueToStringObject;
    void format(PX_ViewMan* viewMan, const ParameterInfo* info, const float* value, char* out,
                int32_t capacity) override;
};
