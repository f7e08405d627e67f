// PX_PreferenceDefinition: the description of one preference a party offers (section, name,
// default, id, kind and the texts a menu may choose from). The framework's own definitions are
// constant records built at load and never freed; a party may also build one at run time (the
// editor's skin choice) and then owns it. Every text is a 32-byte field of at most 31 characters.
// Read on the editor thread only.
#pragma once

#include <cstdint>
#include <vector>

struct PX_PreferenceDefinition {
    static constexpr int32_t kTextSize = 32;

    // Kind codes of definitions and stored records; every other code is a skin default.
    static constexpr int32_t kTypeFromFile = 0;    // read from the file, section not "AudioPrefs"
    static constexpr int32_t kTypeEditor = 1;      // offered by a view, the editor or a control
    static constexpr int32_t kTypeSkinDefault = 2; // a skin's "DEFAULT" line
    static constexpr int32_t kTypeAudio = 3;       // section "AudioPrefs"

    char section[kTextSize];
    char property[kTextSize];
    char defaultValue[kTextSize];
    int32_t id;   // part of the key: 0, or 1 for the patch-wire preferences
    int32_t type; // kind code above
    const char (*choices)[kTextSize];
    int32_t numChoices;

    // Positions of the framework's definitions in framework().
    enum FrameworkIndex : int32_t {
        kMouseWheelRaster,
        kGraphicsGamma,
        kDefaultUISize,
        kKeyControl,
        kTextAntialiasing,
        kBaseLatencyBuffer16,
        kSmoothMidiCtrls,
        kNKSColourFit,
        kNKSAutoMap,
        kAutoTagFeatures,
        kWireWeight,
        kWireTransparency,
        kNumFramework
    };

    // The framework's definitions, kNumFramework records in the order above.
    static const PX_PreferenceDefinition* framework();
    // The framework definition of that property name (exact), or null.
    static const PX_PreferenceDefinition* findFramework(const char* property);
    // Appends what the editor offers of its own, in its order: "BaseLatencyBuffer16",
    // "SmoothMidiCtrls", "Graphics Gamma", "MouseWheel Raster", "DefaultUISize", "KeyControl",
    // "Text Antialiasing", "NKS Auto Map", "NKS Colour Fit". The editor puts its run-time skin
    // choice before them.
    static void appendEditorDefinitions(std::vector<const PX_PreferenceDefinition*>& definitions);
    // Appends what a patch-wire input offers: "WireWeight" and "WireTransparency".
    static void appendWireInDefinitions(std::vector<const PX_PreferenceDefinition*>& definitions);
    // The graph mode a data graph offers (section "DataGraph", or "MultiDataGraph" for the
    // multi-data graph; key "Graph Mode", default "glow", id 1, editor kind): the choices "eco",
    // "fast", "glow", and with allModes also "fire" and "wind". Four constant records, never freed.
    static const PX_PreferenceDefinition* graphMode(bool multiDataGraph, bool allModes);
};
