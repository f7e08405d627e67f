/*
 * Holds the framework's fixed preference definitions in constant tables and hands out pointers
 * into them. The choice lists are arrays of 32-byte texts that several definitions share, and the
 * graph-mode records reuse one list, limited by their count. A definition is found by exact
 * property name, by FrameworkIndex position, or by the two graph-mode flags. The append helpers
 * push pointers in a fixed order. Nothing is allocated, so every pointer returned stays valid for
 * the life of the program.
 */
#include "ObjectLibrary/PX_PreferenceDefinition.h"

#include "PlexarFrame/runtime/PX_STD.h"

namespace {

using Text = char[PX_PreferenceDefinition::kTextSize];

// Each element is one 32-byte Text, so a definition's choices pointer points straight at these
// rows, and its numChoices says how many rows it may read.
const Text kNoYes[] = {"NO", "YES"};
const Text kGamma[] = {"brighter", "bright", "neutral", "dark", "darker"};
const Text kUISizes[] = {"70%",  "80%",  "90%",  "100%", "110%", "120%", "130%",
                         "140%", "150%", "160%", "170%", "180%", "190%", "200%"};
const Text kSmoothing[] = {"OFF", "LIGHT", "SMOOTH"};
const Text kAutoTag[] = {"never", "on load", "if empty"};
const Text kWireWeights[] = {"thick", "slim", "line", "hair", "natural"};
const Text kWireTransparencies[] = {"solid", "see thru", "x-ray", "ghosted"};
// All four graph-mode records point here. A count of 3 exposes only "eco", "fast" and "glow",
// while a count of 5 also adds "fire" and "wind".
const Text kGraphModes[] = {"eco", "fast", "glow", "fire", "wind"};

// Yields an array's length at compile time, so a count cannot drift from its list; for example,
// count(kGamma) is 5.
template <int32_t N>
constexpr int32_t count(const Text (&)[N]) {
    return N;
}

using D = PX_PreferenceDefinition;

// Constant-initialised, so every static constructor that reads the table finds it filled.
constexpr PX_PreferenceDefinition kDefinitions[D::kNumFramework] = {
    {"All", "MouseWheel Raster", "YES", 0, D::kTypeEditor, kNoYes, count(kNoYes)},
    {"AllViews", "Graphics Gamma", "neutral", 0, D::kTypeEditor, kGamma, count(kGamma)},
    {"AllViews", "DefaultUISize", "100%", 0, D::kTypeEditor, kUISizes, count(kUISizes)},
    {"AllViews", "KeyControl", "NO", 0, D::kTypeEditor, kNoYes, count(kNoYes)},
    {"AllViews", "Text Antialiasing", "YES", 0, D::kTypeEditor, kNoYes, count(kNoYes)},
    {"AudioPrefs", "BaseLatencyBuffer16", "YES", 0, D::kTypeAudio, kNoYes, count(kNoYes)},
    {"AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, D::kTypeAudio, kSmoothing, count(kSmoothing)},
    {"AudioPrefs", "NKS Colour Fit", "NO", 0, D::kTypeAudio, kNoYes, count(kNoYes)},
    {"AudioPrefs", "NKS Auto Map", "NO", 0, D::kTypeAudio, kNoYes, count(kNoYes)},
    {"AudioPrefs", "Auto Tag Features", "never", 0, D::kTypeAudio, kAutoTag, count(kAutoTag)},
    {"Wire In", "WireWeight", "slim", 1, D::kTypeEditor, kWireWeights, count(kWireWeights)},
    {"Wire In", "WireTransparency", "see thru", 1, D::kTypeEditor, kWireTransparencies,
     count(kWireTransparencies)},
};

// The graph modes: "DataGraph" and "MultiDataGraph", each with three and with five choices.
constexpr PX_PreferenceDefinition kGraphModeDefinitions[4] = {
    {"DataGraph", "Graph Mode", "glow", 1, D::kTypeEditor, kGraphModes, 3},
    {"DataGraph", "Graph Mode", "glow", 1, D::kTypeEditor, kGraphModes, 5},
    {"MultiDataGraph", "Graph Mode", "glow", 1, D::kTypeEditor, kGraphModes, 3},
    {"MultiDataGraph", "Graph Mode", "glow", 1, D::kTypeEditor, kGraphModes, 5},
};

} // namespace

const PX_PreferenceDefinition* PX_PreferenceDefinition::graphMode(bool multiDataGraph, bool allModes) {
    // The first flag picks the section pair and the second picks the choice count. For example,
    // multiDataGraph true and allModes false gives 2 + 0 = 2, which is the MultiDataGraph record
    // with three choices.
    return &kGraphModeDefinitions[(multiDataGraph ? 2 : 0) + (allModes ? 1 : 0)];
}

const PX_PreferenceDefinition* PX_PreferenceDefinition::framework() {
    return kDefinitions;
}

// Compares the name exactly against each framework record in table order and returns the first
// match. Sections are not looked at.
const PX_PreferenceDefinition* PX_PreferenceDefinition::findFramework(const char* property) {
    // A null name matches nothing, so it never reaches Strcmp.
    if (!property) return nullptr;
    for (const PX_PreferenceDefinition& definition : kDefinitions)
        if (PX_STD::Strcmp(definition.property, property) == 0) return &definition;
    return nullptr;
}

void PX_PreferenceDefinition::appendEditorDefinitions(
    std::vector<const PX_PreferenceDefinition*>& definitions) {
    // These are FrameworkIndex positions used directly as table subscripts, so the rows of
    // kDefinitions must stay in the enum's order. "Auto Tag Features" and the two wire preferences
    // are not in this list.
    static constexpr FrameworkIndex kEditorOrder[] = {kBaseLatencyBuffer16, kSmoothMidiCtrls, kGraphicsGamma,
                                                      kMouseWheelRaster,    kDefaultUISize,   kKeyControl,
                                                      kTextAntialiasing,    kNKSAutoMap,      kNKSColourFit};
    for (FrameworkIndex index : kEditorOrder) definitions.push_back(&kDefinitions[index]);
}

void PX_PreferenceDefinition::appendWireInDefinitions(
    std::vector<const PX_PreferenceDefinition*>& definitions) {
    // The wire preferences are the two records with id 1 in the framework table.
    definitions.push_back(&kDefinitions[kWireWeight]);
    definitions.push_back(&kDefinitions[kWireTransparency]);
}
