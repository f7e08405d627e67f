// PX_Types: the framework's parameter definition record and its builders.
// Every audio module declares its parameters as a static table of ParameterInfo records, built
// once at library load as build, add flags, check, store; the parameter manager copies them into
// its own table and fills the position fields. Records hold no pointers and are copied by value.
// Values are in the parameter's own units; "normalised" means 0..1 over minValue..maxValue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

using ParamID = int32_t;

// Kind of a parameter: the low 8 bits of ParameterInfo::type. Higher bits qualify complex kinds
// (a text parameter is 0x604).
enum ParameterKind : uint32_t {
    k_integer = 0,      // rounded to whole numbers
    k_float = 1,        // stored into the module's value word as a float
    k_floatNoStore = 2, // formatted like k_float; the module's value word is not written directly
    k_meter = 3,        // read-only level, never saved
    k_complex = 4,      // a block of maxValue bytes
    k_paramRef = 5,     // the ParamID of another parameter, -1 for none
};

// Behaviour bits of ParameterInfo::flags.
namespace PX_ParamFlag {
constexpr uint32_t Continuous = 0x1;
constexpr uint32_t Smoothed = 0x2;
constexpr uint32_t Published = 0x4;
constexpr uint32_t ListedFloat = 0x8;
constexpr uint32_t ModSourceSelector = 0x10;
constexpr uint32_t BroadcastChange = 0x20;
constexpr uint32_t AnySelection = 0x40;
constexpr uint32_t AlwaysNotify = 0x80;
constexpr uint32_t NotInPreset = 0x100;
constexpr uint32_t WrapAround = 0x200;
constexpr uint32_t NotInState = 0x400;
constexpr uint32_t Locked = 0x800;
constexpr uint32_t NotGrouped = 0x1000;
constexpr uint32_t DrivesOthers = 0x2000;
constexpr uint32_t ListText = 0x4000;
constexpr uint32_t InstanceSetting = 0x8000;
constexpr uint32_t ModSourceKinds = 0xF0000;
constexpr uint32_t ComplexMark = 0x4000000;
constexpr uint32_t PlainBytes = 0x8000000;
constexpr uint32_t Hidden = 0x10000000;
constexpr uint32_t NoUndo = 0x20000000;
constexpr uint32_t StateUndo = 0x40000000;
} // namespace PX_ParamFlag

struct ParameterInfo {
    static constexpr int kShortNameSize = 8;
    static constexpr int kLongNameSize = 60;
    static constexpr int kUnitTextSize = 16;
    static constexpr uint32_t kKindMask = 0xFF;

    ::ParamID ParamID = 0;               // number in the instance's whole table; 0 in a static table
    char shortName[kShortNameSize] = {}; // key in presets, skins and scripts, at most 7 characters
    char longName[kLongNameSize] = {};   // display name, at most 59 characters
    char unitText[kUnitTextSize] = {};   // unit beside the value, at most 15 characters
    uint32_t type = 0;                   // kind in the low 8 bits
    float minValue = 0.0f;
    float maxValue = 0.0f; // complex kinds: data size in bytes; k_paramRef: parameters minus one
    float defaultValue = 0.0f;
    float shape = 0.5f; // travel curve; 0.5 is linear, negative applies it per half
    uint32_t flags = 0;
    int32_t moduleID = -1;      // owning module; -1 in a static table
    int32_t indexInModule = 0;  // position in the owning module's table
    int32_t publishedIndex = 0; // number hosts see, -1 when not published
    int32_t publishOrder = 0;   // sort key of publication
    int32_t reserved = 0;

    ParameterInfo() = default;

    // The flags word as a thread other than the record's writer reads it (a group walk reading
    // another member's Locked and NotGrouped bits).
    uint32_t sharedFlags() const {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(flags)).load(std::memory_order_relaxed);
    }
    // Name and unit lengths are checked in the order short name, long name, unit: too long a text
    // logs its error and fails the assertion "false" (nothing is truncated).
    ParameterInfo(const char* inShortName, const char* inLongName, uint32_t kind, float inMinValue,
                  float inMaxValue, float inDefaultValue, float inShape, const char* inUnitText);
    // As above with the linear shape 0.5.
    ParameterInfo(const char* inShortName, const char* inLongName, uint32_t kind, float inMinValue,
                  float inMaxValue, float inDefaultValue, const char* inUnitText = "");

    // Builders: each changes this record and returns a copy of it, so calls chain.
    ParameterInfo withNames(const char* inShortName, const char* inLongName);
    ParameterInfo withUnit(const char* inUnitText);
    ParameterInfo withFlags(uint32_t bits); // adds the bits
    ParameterInfo withValue(int32_t order); // sets publishOrder
    // Refuses a modulation source selector (flag 0x10) on a kind other than integer with the
    // assertion "ModSources must be integers!".
    ParameterInfo checked() const;

    uint32_t getKind() const { return type & kKindMask; }
    // (value - minValue) / (maxValue - minValue); 0 when the two are equal.
    float normalize(float value) const;

    // Travel curve: with s = |shape|, x in 0..1 maps to s*x / (s*x + (1 - s)*(1 - x)); a negative
    // shape applies it to the distance from the centre on each half.
    static float applyShape(float travel, float shape);
    static float invertShape(float normalized, float shape);
    // The value at a control's travel: rounded to a whole number for k_integer and k_paramRef,
    // then to two decimals.
    float valueFromTravel(float travel) const;
    float travelFromValue(float value) const;

private:
    void setNames(const char* inShortName, const char* inLongName);
    void setUnit(const char* inUnitText);
};

static_assert(std::is_trivially_copyable_v<ParameterInfo>, "records are copied by value");
static_assert(std::is_standard_layout_v<ParameterInfo>, "records have a fixed layout");
static_assert(sizeof(ParameterInfo) == 132, "fifteen fields: three fixed texts and twelve 32-bit words");
static_assert(offsetof(ParameterInfo, shortName) == 4 && offsetof(ParameterInfo, longName) == 12 &&
                  offsetof(ParameterInfo, unitText) == 72 && offsetof(ParameterInfo, type) == 88,
              "texts follow the ParamID");
static_assert(offsetof(ParameterInfo, flags) == 108 && offsetof(ParameterInfo, moduleID) == 112 &&
                  offsetof(ParameterInfo, reserved) == 128,
              "position words follow the values");

// One entry of a named value list, the list a value-to-string formatter of list values holds (the
// editor's PX_ValueToStringObject). A list is an array of entries ended by an entry with an empty
// name; entries with a negative value are separators.
struct PX_NamedValue {
    int32_t value;
    char name[32]; // zero-terminated unless all 32 bytes are used
};

static_assert(sizeof(PX_NamedValue) == 36, "a named value is a 32-bit value and a 32-character name");
static_assert(offsetof(PX_NamedValue, name) == 4, "the name follows the value");

// Look-ups in a named value list, for the controls that offer such a list. Each answers an entry
// of the list or null.
//
// The entry whose name best matches a typed text: the lowest PX_STD::matchAbbreviation score from
// 1 to 63, the first on ties.
const PX_NamedValue* findNamedValueByText(const PX_NamedValue* list, const char* text);
// The first entry with a value of 0 or more after the first entry holding the value.
const PX_NamedValue* findNextNamedValue(const PX_NamedValue* list, int32_t value);
// The last entry with a value of 0 or more before the first entry holding the value.
const PX_NamedValue* findPreviousNamedValue(const PX_NamedValue* list, int32_t value);
