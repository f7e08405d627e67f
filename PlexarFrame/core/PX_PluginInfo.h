// PX_PluginInfo: names, identifiers and channel counts of one plug-in instance, handed by the core
// to the host adapters, the editor and the shared audio preferences (which key on productName).
// Filled by the core's constructor and plug-in definition, and by the product's constructor; read
// only afterwards, so any thread may read it. Texts are at most 31 characters, terminated.
#pragma once

#include <cstdint>

struct PX_PluginInfo {
    static constexpr int kNameSize = 32;

    char pluginName[kNameSize];    // "PX_Plugin"; the product writes "Marlo 1.3.0"
    char makerName[kNameSize];     // "navo"
    char componentName[kNameSize]; // "PX_PluginComponent"; the product writes "Marlo"
    char productName[kNameSize];   // "PX_Plugin"; the product writes "Marlo"
    int32_t numInputs;             // 0: no audio input; above 1: a side chain (VST 2.4)
    uint32_t rendererKind;         // 2 and above select the chunk renderer
    uint32_t numChannels;          // above 2 selects the multi-channel path
    int32_t reportedLatency;       // frames reported to the host
    int32_t furtherValues[4];      // 137, 32, 64, 0; not read by the core
    uint8_t packChannels;          // aligned and multi-channel paths pack present inputs
    uint8_t analysisSignFlip;      // runAnalysisFFT negates the upper half of the spectrum
    uint8_t noThirdAudioPreference;
    uint32_t version;  // 0x00MMmmpp
    uint32_t pluginID; // four-character code
};
